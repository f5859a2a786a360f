/*
 * Turns queued key, mouse and touch events into per-frame input state, and converts single events
 * to and from text lines. Queue only stores an event; BeginFrame drops last frame's down/up flags
 * and ended touches, then feeds carried and new events through Apply, which updates the state that
 * the getters read. An event that would hide another in the same frame goes into a carry list for
 * the next one. BeginFrame therefore has to run once per frame, before anything reads the state.
 * The static Input functions forward to the current world's state.
 */
#include "engine/input/Input.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>

namespace gr {
namespace {

// Indexed by the numeric value of Key, so the order must match the enum. The assert below catches
// a missing or extra name but not two swapped ones.
constexpr std::string_view kKeyNames[] = {"none", "w", "a", "s", "d", "up", "down", "left", "right", "space",
                                          "enter", "escape", "tab", "backspace", "q", "e", "r", "f", "m", "p",
                                          "1", "2", "3"};
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::Count));

}  // namespace

Key KeyFromName(std::string_view name) {
    // Starts at 1, so the text "none" falls through to Key::None just like an unknown name.
    for (std::size_t i = 1; i < std::size(kKeyNames); ++i)
        if (kKeyNames[i] == name) return static_cast<Key>(i);
    return Key::None;
}

std::string_view KeyName(Key key) {
    auto i = static_cast<std::size_t>(key);
    // The bound check also covers Key::Count, which is one past the last name.
    return i < std::size(kKeyNames) ? kKeyNames[i] : "none";
}

std::string FormatInputEvent(std::uint64_t frame, const InputEvent& e) {
    char buf[128];
    using T = InputEvent::Type;
    // %g keeps six significant digits and drops trailing zeros: 10.0 becomes "10", 123.4567
    // becomes "123.457".
    auto num = [](float v) {
        char b[32];
        std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
        return std::string(b);
    };
    std::string pos = num(e.position.x) + " " + num(e.position.y);
    switch (e.type) {
        case T::KeyDown: std::snprintf(buf, sizeof buf, "%llu key down %s", (unsigned long long)frame, std::string(KeyName(e.key)).c_str()); break;
        case T::KeyUp: std::snprintf(buf, sizeof buf, "%llu key up %s", (unsigned long long)frame, std::string(KeyName(e.key)).c_str()); break;
        case T::MouseDown: std::snprintf(buf, sizeof buf, "%llu mouse down %s", (unsigned long long)frame, pos.c_str()); break;
        case T::MouseUp: std::snprintf(buf, sizeof buf, "%llu mouse up %s", (unsigned long long)frame, pos.c_str()); break;
        case T::MouseMove: std::snprintf(buf, sizeof buf, "%llu mouse move %s", (unsigned long long)frame, pos.c_str()); break;
        case T::TouchBegan: std::snprintf(buf, sizeof buf, "%llu touch began %d %s", (unsigned long long)frame, e.id, pos.c_str()); break;
        case T::TouchMoved: std::snprintf(buf, sizeof buf, "%llu touch moved %d %s", (unsigned long long)frame, e.id, pos.c_str()); break;
        case T::TouchEnded: std::snprintf(buf, sizeof buf, "%llu touch ended %d %s", (unsigned long long)frame, e.id, pos.c_str()); break;
    }
    return buf;
}

// An empty result has two meanings: a blank or comment line leaves *error untouched, a malformed
// one fills it. A caller that tells them apart must pass in an empty string. Since the text is cut
// at the first '#', a comment may also follow an event.
std::optional<ParsedInputLine> ParseInputLine(std::string_view line, std::string* error) {
    if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    std::istringstream in{std::string(line)};
    std::string frameText, device, action;
    if (!(in >> frameText)) return std::nullopt;  // blank or comment
    auto fail = [&](const std::string& what) -> std::optional<ParsedInputLine> {
        if (error) *error = what;
        return std::nullopt;
    };
    ParsedInputLine out;
    auto [p, ec] = std::from_chars(frameText.data(), frameText.data() + frameText.size(), out.frame);
    // from_chars stops at the first character that is not a digit, so the end pointer is compared
    // too: "12x" parses 12 but is rejected. A minus sign or a number too large for 64 bits fails
    // as well.
    if (ec != std::errc() || p != frameText.data() + frameText.size()) return fail("frame number expected, got '" + frameText + "'");
    if (!(in >> device >> action)) return fail("device and action expected");
    using T = InputEvent::Type;
    auto readXY = [&](Vector2& v) { return static_cast<bool>(in >> v.x >> v.y); };
    if (device == "key") {
        std::string name;
        if (!(in >> name)) return fail("key name expected");
        out.event.key = KeyFromName(name);
        if (out.event.key == Key::None) return fail("unknown key '" + name + "'");
        if (action == "down") out.event.type = T::KeyDown;
        else if (action == "up") out.event.type = T::KeyUp;
        else return fail("key action must be down or up, got '" + action + "'");
    } else if (device == "mouse") {
        if (action == "down") out.event.type = T::MouseDown;
        else if (action == "up") out.event.type = T::MouseUp;
        else if (action == "move") out.event.type = T::MouseMove;
        else return fail("mouse action must be down, up or move, got '" + action + "'");
        if (!readXY(out.event.position)) return fail("mouse position x y expected");
    } else if (device == "touch") {
        if (action == "began") out.event.type = T::TouchBegan;
        else if (action == "moved") out.event.type = T::TouchMoved;
        else if (action == "ended") out.event.type = T::TouchEnded;
        else return fail("touch action must be began, moved or ended, got '" + action + "'");
        if (!(in >> out.event.id)) return fail("touch id expected");
        if (!readXY(out.event.position)) return fail("touch position x y expected");
    } else {
        return fail("device must be key, mouse or touch, got '" + device + "'");
    }
    std::string extra;
    // Also catches a number split in two: in "5 touch began 1.5 2 3" the id reads 1, x reads .5
    // and y reads 2, which leaves "3" over.
    if (in >> extra) return fail("unexpected '" + extra + "' at the end of the line");
    return out;
}

void InputState::Queue(const InputEvent& e) { _queue.push_back(e); }

InputState::InputState() {
    // The three event lists trade buffers every frame, so each holds the same room.
    _queue.reserve(kReservedEvents);
    _carry.reserve(kReservedEvents);
    _applying.reserve(kReservedEvents);
    // Apply stops adding at kMaxTouches, so this list never has to grow.
    _touches.reserve(kMaxTouches);
}

// Held keys and buttons simply become unpressed, with no up flag for a reader to see. The mouse
// position, screen size, recorder and the touch-cap warning flag are kept.
void InputState::Clear() {
    _queue.clear();
    _carry.clear();
    _touches.clear();
    _buttons = {};
    _buttonsDown = {};
    _buttonsUp = {};
    _keys = {};
    _keysDown = {};
    _keysUp = {};
}

bool InputState::AnyKey() const {
    return std::any_of(_keys.begin(), _keys.end(), [](bool b) { return b; });
}

void InputState::BeginFrame(std::uint64_t frame) {
    // Touches that ended last frame are gone; the rest stand still until an event moves them.
    std::erase_if(_touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : _touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2(0);
    }
    _buttonsDown = {};
    _buttonsUp = {};
    _keysDown = {};
    _keysUp = {};

    // Events carried from last frame first (an end that came in the frame its press did), then
    // the new ones.
    _applying.clear();
    // Takes over the carried events and leaves _carry empty, so Apply can push newly deferred
    // events there while the loop walks _applying.
    _applying.swap(_carry);
    _applying.insert(_applying.end(), _queue.begin(), _queue.end());
    // Emptied before the loop, so an event that the recorder queues while being called waits for
    // the next frame.
    _queue.clear();
    for (const auto& e : _applying) Apply(e, frame, _carry);
    _applying.clear();
}

// Returning early, whether deferred or ignored, skips the recorder at the end; breaking out of the
// switch reaches it. With W pressed and released before frame 10, GetKeyDown is true in frame 10
// and the release is applied in frame 11.
void InputState::Apply(const InputEvent& e, std::uint64_t frame, std::vector<InputEvent>& carry) {
    using T = InputEvent::Type;
    // A release in the same frame as its press waits for the next frame, so that both are seen.
    auto defer = [&]() { carry.push_back(e); };
    switch (e.type) {
        case T::KeyDown: {
            auto i = Index(e.key);
            // The mirror case: a key released and pressed again within one frame shows the release
            // first and the press a frame later.
            if (_keysUp[i]) return defer();
            // A repeated down for a key already held sets no new down flag.
            if (!_keys[i]) _keysDown[i] = true;
            _keys[i] = true;
            break;
        }
        case T::KeyUp: {
            auto i = Index(e.key);
            if (_keysDown[i]) return defer();
            if (_keys[i]) _keysUp[i] = true;
            _keys[i] = false;
            break;
        }
        case T::MouseDown:
            // The button indexes three-element arrays, so other values are dropped before use.
            if (e.button < 0 || e.button > 2) return;
            if (_buttonsUp[e.button]) return defer();
            _mouse = e.position;
            _mousePresent = true;
            if (!_buttons[e.button]) _buttonsDown[e.button] = true;
            _buttons[e.button] = true;
            break;
        case T::MouseUp:
            if (e.button < 0 || e.button > 2) return;
            if (_buttonsDown[e.button]) return defer();
            _mouse = e.position;
            if (_buttons[e.button]) _buttonsUp[e.button] = true;
            _buttons[e.button] = false;
            break;
        case T::MouseMove:
            _mouse = e.position;
            _mousePresent = true;
            break;
        case T::TouchBegan: {
            auto it = std::find_if(_touches.begin(), _touches.end(), [&](const Touch& t) { return t.fingerId == e.id; });
            if (it != _touches.end()) {
                // The finger id is in use again while its ended touch is still listed. Waiting
                // lets BeginFrame remove the old touch, so the two never share an entry.
                if (it->phase == TouchPhase::Ended) return defer();
                it->position = e.position;  // a repeated begin just moves the finger
                break;
            }
            // A hand has few fingers: touches beyond the cap are ignored, so that a flood of
            // begins that never end cannot make every frame slower.
            if (_touches.size() >= kMaxTouches) {
                if (!_warnedTouchCap) Log::Warning("input: more than {} touches at once; ignoring the extra ones", kMaxTouches);
                _warnedTouchCap = true;
                return;
            }
            _touches.push_back({e.id, TouchPhase::Began, e.position, Vector2(0)});
            break;
        }
        case T::TouchMoved: {
            auto it = std::find_if(_touches.begin(), _touches.end(), [&](const Touch& t) { return t.fingerId == e.id; });
            // Moves of a finger that was never listed, such as one ignored at the cap, end here.
            if (it == _touches.end() || it->phase == TouchPhase::Ended) return;
            // Must come before the position is overwritten. Moves add up over the frame: from x =
            // 100 to 104 and then 110 gives 4 + 6 = 10.
            it->deltaPosition += e.position - it->position;
            it->position = e.position;
            // A touch that begins and moves in one frame stays Began, so its start is not lost.
            if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
            break;
        }
        case T::TouchEnded: {
            auto it = std::find_if(_touches.begin(), _touches.end(), [&](const Touch& t) { return t.fingerId == e.id; });
            if (it == _touches.end()) return;
            if (it->phase == TouchPhase::Began) return defer();
            it->deltaPosition += e.position - it->position;
            it->position = e.position;
            // The ended touch stays listed, and counted by TouchCount, until the next BeginFrame
            // removes it.
            it->phase = TouchPhase::Ended;
            break;
        }
    }
    // A deferred event is reported once, with the frame in which it finally takes effect.
    if (recorder) recorder(frame, e);
}

// Looked up on each call, so it follows a change of world; a current world must exist.
InputState& Input::State() { return World::Current()->GetInput(); }
int Input::TouchCount() { return State().TouchCount(); }
// Returns a copy, which outlives the next BeginFrame. The index is not checked and must be below
// TouchCount().
Touch Input::GetTouch(int index) { return State().GetTouch(index); }
Vector2 Input::MousePosition() { return State().MousePosition(); }
bool Input::GetMouseButton(int b) { return State().GetMouseButton(b); }
bool Input::GetMouseButtonDown(int b) { return State().GetMouseButtonDown(b); }
bool Input::GetMouseButtonUp(int b) { return State().GetMouseButtonUp(b); }
bool Input::GetKey(Key k) { return State().GetKey(k); }
bool Input::GetKeyDown(Key k) { return State().GetKeyDown(k); }
bool Input::GetKeyUp(Key k) { return State().GetKeyUp(k); }
Vector2Int Input::ScreenSize() { return State().screenSize; }

}  // namespace gr
