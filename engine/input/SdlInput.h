#pragma once
// Maps SDL2 events onto an InputState. Touches and the mouse stay apart: SDL's synthetic
// touch-to-mouse and mouse-to-touch events are switched off (call ConfigureSdlInputHints before
// SDL_Init), and any that still arrive are dropped.
#include "engine/input/Input.h"

union SDL_Event;

namespace gr {

void ConfigureSdlInputHints();
// Returns true when the event was an input event (applied to `state`).
bool HandleSdlInputEvent(const SDL_Event& e, InputState& state, int windowWidth, int windowHeight);

}  // namespace gr
