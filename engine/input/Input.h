#pragma once
// Touches, mouse and keyboard of one world, in one screen convention everywhere: pixels with the
// origin at the bottom-left of the window. Events come from SDL (a window) or from a synthetic
// source (the autopilot, replays, tests) and take effect at the start of the next frame.
#include "engine/core/Math.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gr {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vector2 position{0};
    Vector2 deltaPosition{0};
};

enum class Key : std::uint8_t {
    None, W, A, S, D, Up, Down, Left, Right, Space, Enter, Escape, Tab, Backspace,
    Q, E, R, F, M, P, N1, N2, N3, Count
};
// "w", "left", "space", ...; Key::None for an unknown name.
Key KeyFromName(std::string_view name);
std::string_view KeyName(Key key);

struct InputEvent {
    enum class Type : std::uint8_t { KeyDown, KeyUp, MouseDown, MouseUp, MouseMove, TouchBegan, TouchMoved, TouchEnded };
    Type type = Type::MouseMove;
    Key key = Key::None;
    int button = 0;  // mouse: 0 left, 1 right, 2 middle
    int id = 0;      // touch finger id
    Vector2 position{0};
};

// One line of a recorded input file: "<frame> key down w", "<frame> mouse move 10 20",
// "<frame> touch began 0 100 200". Parse returns nothing for blank and '#' lines, an error
// message for a malformed one.
std::string FormatInputEvent(std::uint64_t frame, const InputEvent& e);
struct ParsedInputLine {
    std::uint64_t frame = 0;
    InputEvent event;
};
std::optional<ParsedInputLine> ParseInputLine(std::string_view line, std::string* error);

class InputState {
public:
    // Live touches at most; a touch that begins beyond them is ignored (warned about once).
    static constexpr std::size_t kMaxTouches = 10;
    // Events a frame takes without its lists growing (more only grow them, once).
    static constexpr std::size_t kReservedEvents = 64;

    InputState();

    // Queues an event; it takes effect at the next BeginFrame.
    void Queue(const InputEvent& e);
    // Applies the queued events. Called by the World at the start of each frame.
    void BeginFrame(std::uint64_t frame);

    int TouchCount() const { return static_cast<int>(_touches.size()); }
    const Touch& GetTouch(int index) const { return _touches[index]; }
    const std::vector<Touch>& Touches() const { return _touches; }

    Vector2 MousePosition() const { return _mouse; }
    bool GetMouseButton(int b) const { return b >= 0 && b < 3 && _buttons[b]; }
    bool GetMouseButtonDown(int b) const { return b >= 0 && b < 3 && _buttonsDown[b]; }
    bool GetMouseButtonUp(int b) const { return b >= 0 && b < 3 && _buttonsUp[b]; }
    bool MousePresent() const { return _mousePresent; }

    bool GetKey(Key k) const { return _keys[Index(k)]; }
    bool GetKeyDown(Key k) const { return _keysDown[Index(k)]; }
    bool GetKeyUp(Key k) const { return _keysUp[Index(k)]; }
    bool AnyKey() const;

    // Screen size in pixels (set by the program from the window or offscreen size).
    Vector2Int screenSize{540, 960};

    // Sees every event as it is applied, with the frame it takes effect in (input recording).
    std::function<void(std::uint64_t frame, const InputEvent&)> recorder;

    void Clear();

private:
    static std::size_t Index(Key k) { return static_cast<std::size_t>(k); }
    void Apply(const InputEvent& e, std::uint64_t frame, std::vector<InputEvent>& carry);

    std::vector<InputEvent> _queue, _carry, _applying;
    std::vector<Touch> _touches;
    Vector2 _mouse{0};
    bool _mousePresent = false;
    bool _warnedTouchCap = false;
    std::array<bool, 3> _buttons{}, _buttonsDown{}, _buttonsUp{};
    std::array<bool, static_cast<std::size_t>(Key::Count)> _keys{}, _keysDown{}, _keysUp{};
};

// Static access to the current world's input.
class Input {
public:
    static int TouchCount();
    static Touch GetTouch(int index);
    static Vector2 MousePosition();
    static bool GetMouseButton(int b);
    static bool GetMouseButtonDown(int b);
    static bool GetMouseButtonUp(int b);
    static bool GetKey(Key k);
    static bool GetKeyDown(Key k);
    static bool GetKeyUp(Key k);
    static Vector2Int ScreenSize();
    static InputState& State();
};

// A synthetic source with the shape of real input, for the autopilot, replays and tests.
class SyntheticInput {
public:
    explicit SyntheticInput(InputState& state) : _state(&state) {}
    void KeyDown(Key k) { _state->Queue({InputEvent::Type::KeyDown, k}); }
    void KeyUp(Key k) { _state->Queue({InputEvent::Type::KeyUp, k}); }
    void MouseMove(Vector2 p) { _state->Queue({InputEvent::Type::MouseMove, Key::None, 0, 0, p}); }
    void MouseDown(Vector2 p, int button = 0) { _state->Queue({InputEvent::Type::MouseDown, Key::None, button, 0, p}); }
    void MouseUp(Vector2 p, int button = 0) { _state->Queue({InputEvent::Type::MouseUp, Key::None, button, 0, p}); }
    void TouchBegan(int id, Vector2 p) { _state->Queue({InputEvent::Type::TouchBegan, Key::None, 0, id, p}); }
    void TouchMoved(int id, Vector2 p) { _state->Queue({InputEvent::Type::TouchMoved, Key::None, 0, id, p}); }
    void TouchEnded(int id, Vector2 p) { _state->Queue({InputEvent::Type::TouchEnded, Key::None, 0, id, p}); }

private:
    InputState* _state;
};

}  // namespace gr
