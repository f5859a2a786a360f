/*
 * Translates SDL keyboard, mouse and finger events into InputEvents and queues them on an
 * InputState. HandleSdlInputEvent filters out repeats, unmapped keys and buttons, and SDL's
 * synthetic events, then converts positions to pixels with a bottom-left origin. Nothing changes
 * in the state itself until its next BeginFrame.
 */
#include "engine/input/SdlInput.h"

#include <SDL.h>

namespace gr {
namespace {
// Matches keycodes, which follow the keyboard layout, rather than physical key positions. A new
// key needs a case here as well as an entry in Key and its name table.
Key MapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_w: return Key::W;
        case SDLK_a: return Key::A;
        case SDLK_s: return Key::S;
        case SDLK_d: return Key::D;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_SPACE: return Key::Space;
        case SDLK_RETURN: return Key::Enter;
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_TAB: return Key::Tab;
        case SDLK_BACKSPACE: return Key::Backspace;
        case SDLK_q: return Key::Q;
        case SDLK_e: return Key::E;
        case SDLK_r: return Key::R;
        case SDLK_f: return Key::F;
        case SDLK_m: return Key::M;
        case SDLK_p: return Key::P;
        case SDLK_1: return Key::N1;
        case SDLK_2: return Key::N2;
        case SDLK_3: return Key::N3;
        default: return Key::None;
    }
}
// SDL numbers the middle button before the right one, while InputEvent has right as 1 and middle
// as 2. Other buttons give -1 and are dropped by the caller.
int MapButton(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}
}  // namespace

void ConfigureSdlInputHints() {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

// The result says that the event was of an input kind, not that something was queued: a key repeat
// or an unmapped key also returns true.
bool HandleSdlInputEvent(const SDL_Event& e, InputState& state, int w, int h) {
    using T = InputEvent::Type;
    // Window pixels have their origin top-left; the game's screen has it bottom-left.
    auto screen = [&](float x, float y) { return Vector2(x, static_cast<float>(h) - y); };
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) return true;
            Key k = MapKey(e.key.keysym.sym);
            if (k == Key::None) return true;
            state.Queue({e.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp, k});
            return true;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            state.Queue({T::MouseMove, Key::None, 0, 0, screen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y))});
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            int b = MapButton(e.button.button);
            if (b < 0) return true;
            state.Queue({e.type == SDL_MOUSEBUTTONDOWN ? T::MouseDown : T::MouseUp, Key::None, b, 0,
                         screen(static_cast<float>(e.button.x), static_cast<float>(e.button.y))});
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Marks a touch SDL made up from the mouse; the real mouse event already covers it.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;
            T type = e.type == SDL_FINGERDOWN ? T::TouchBegan : (e.type == SDL_FINGERUP ? T::TouchEnded : T::TouchMoved);
            // Finger coordinates are normalised 0..1 from the top-left.
            Vector2 p(e.tfinger.x * static_cast<float>(w), (1.0f - e.tfinger.y) * static_cast<float>(h));
            state.Queue({type, Key::None, 0, static_cast<int>(e.tfinger.fingerId), p});
            return true;
        }
        default: return false;
    }
}

}  // namespace gr
