#pragma once
// UIDialogueHandler: on a small dialogue window's root. Enable fades the window in and pops it;
// the fade waits until no other covering window is up and then freezes the game's timers.
// Diasable fades it out and deactivates it, clearing the freeze.
//
// The pop does not wait for the timers: a window waiting behind another pops while still
// transparent, and accepts input before it has faded in.
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <functional>
#include <vector>

namespace gr {

class CanvasGroup;
class RectTransform;

// A plain multicast callback; starts empty, so invoking needs no test.
class UICallback {
public:
    using Id = int;
    Id Add(std::function<void()> f) {
        _calls.emplace_back(++_next, std::move(f));
        return _next;
    }
    void Remove(Id id) { std::erase_if(_calls, [id](const auto& c) { return c.first == id; }); }
    bool Empty() const { return _calls.empty(); }
    void Invoke() const {
        const auto calls = _calls;
        for (const auto& c : calls) c.second();
    }

private:
    std::vector<std::pair<Id, std::function<void()>>> _calls;
    Id _next = 0;
};

class UIDialogueHandler : public Component {
public:
    float _fadeTime = 0.2f;
    Ref<CanvasGroup> _canvasGroup;
    Ref<RectTransform> _rect;
    UICallback InteractableEnabled;

    // The window's node must already be active.
    void Enable();
    void Diasable();

    // True from the end of the wait until the window stops covering the game.
    bool IsCovering() const { return _frozeTimers; }

    void OnDisable() override;

private:
    Routine Opening();
    Routine Pop();
    Routine Closing();

    bool _frozeTimers = false;
};

}  // namespace gr
