/*
 * Update measures the time since the last sweep and starts the next; _isBusy keeps it from
 * starting another while Sweep runs.
 */
#include "game/ui/UIHighlight.h"

#include "engine/scene/Time.h"
#include "engine/ui/RectTransform.h"

namespace gr {

void UIHighlight::OnEnable() {
    _rectTransform = Ref<RectTransform>(GetComponent<RectTransform>());
    if (RectTransform* r = _rectTransform.Get()) {
        // The right edge of the image is pinned to the parent's left edge, so x = 0 places it just
        // outside.
        r->pivot = Vector2(1, 0);
        r->anchorMin = r->anchorMax = Vector2(0, 0.5f);
        r->anchoredPosition.x = 0;
    }
    _isBusy = false;
    _currentDelay = 0;
    _lastTime = Time::TimeSinceStart();
}

void UIHighlight::OnDisable() {
    StopRoutine(_sweep);
    // A stopped routine never reaches its own reset.
    _isBusy = false;
}

void UIHighlight::Update() {
    if (_isBusy) return;
    _currentDelay = static_cast<float>(Time::TimeSinceStart() - _lastTime);
    if (_currentDelay >= _delay) {
        _currentDelay = 0;
        _sweep = StartRoutine(Sweep());
    }
}

Routine UIHighlight::Sweep() {
    _isBusy = true;
    RectTransform* r = _rectTransform.Get();
    if (!r) {
        _isBusy = false;
        co_return;
    }
    r->anchoredPosition.x = 0;
    const Vector2 start = r->anchoredPosition;
    // An image 100 wide travels 200.
    const Vector2 target(2 * r->rect().width, start.y);
    for (float u = 0; u <= 1;) {
        if ((r = _rectTransform.Get())) r->anchoredPosition = start + (target - start) * u;
        // Without a duration, a step of 2 ends the loop after one frame.
        u += _duration > 0 ? Time::DeltaTime() / _duration : 2.0f;
        co_await NextFrame();
    }
    if ((r = _rectTransform.Get())) r->anchoredPosition = target;
    _isBusy = false;
    // The delay counts from the sweep's end.
    _lastTime = Time::TimeSinceStart();
}

}  // namespace gr
