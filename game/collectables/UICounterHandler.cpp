#include "game/collectables/UICounterHandler.h"

#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIEasing.h"

namespace gr {

void UICounterHandler::Start() {
    if (_started) return;
    _started = true;
    _rect = Ref<RectTransform>(GetComponent<RectTransform>());
    if (RectTransform* r = _rect.Get()) {
        _onPosition = r->anchoredPosition;
        _offPosition = Vector2(-_onPosition.x, _onPosition.y);
        r->anchoredPosition = _offPosition;
    }
}

void UICounterHandler::OnCollectableInteract() {
    Start();
    _timer = _duration;
    if (_phase == Phase::SlidingIn || _phase == Phase::Shown) return;  // the running show counts the timer
    if (!node().ActiveInHierarchy()) return;
    StopRoutine(_sequence);
    _isBusy = true;
    _sequence = StartRoutine(Show());
}

void UICounterHandler::OnShowCollectable(bool value) {
    Start();
    if (_isBusy || !node().ActiveInHierarchy()) return;
    _isBusy = true;
    _sequence = StartRoutine(ManualSlide(value));
}

Routine UICounterHandler::Slide(Vector2 to) {
    RectTransform* r = _rect.Get();
    if (!r) co_return;
    // From wherever the panel is, so a slide that turns back does not jump.
    const Vector2 from = r->anchoredPosition;
    for (float t = 0; t < _switchTime; t += Time::UnscaledDeltaTime()) {
        if ((r = _rect.Get())) r->anchoredPosition = UIEasing::SmoothStep(from, to, t / _switchTime);
        co_await NextFrame();
    }
    if ((r = _rect.Get())) r->anchoredPosition = to;
}

Routine UICounterHandler::Show() {
    _phase = Phase::SlidingIn;
    co_await Slide(_onPosition);
    _phase = Phase::Shown;
    while (_timer > 0) {
        _timer -= Time::UnscaledDeltaTime();
        co_await NextFrame();
    }
    _phase = Phase::SlidingOut;
    co_await Slide(_offPosition);
    _phase = Phase::Off;
    _isBusy = false;
}

Routine UICounterHandler::ManualSlide(bool on) {
    _phase = Phase::Manual;
    co_await Slide(on ? _onPosition : _offPosition);
    // No timer runs after a requested slide: the panel stays where it was sent, and the next
    // pickup runs a whole show from there.
    _phase = Phase::Off;
    _isBusy = false;
}

}  // namespace gr
