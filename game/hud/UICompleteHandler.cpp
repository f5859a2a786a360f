/*
 * Slides a pop-up in from the right when a field is complete, holds it, then slides it out to the
 * left. Start records the authored position as the resting place and derives both off-screen
 * positions from it, so it must run before a sequence. OnFieldComplete restarts the routine, which
 * leaves the pop-up parked on the right for the next time.
 */
#include "game/hud/UICompleteHandler.h"

#include "engine/input/Input.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIEasing.h"

namespace gr {

void UICompleteHandler::Start() {
    RectTransform* rect = GetComponent<RectTransform>();
    _rect = Ref<RectTransform>(rect);
    if (!rect) return;
    // The screen width in the pop-up's own units (canvas units under a scaled canvas).
    float width = static_cast<float>(Input::ScreenSize().x);
    // A 2400 pixel screen at scale factor 2 is 1200 units wide, so the pop-up parks 1800 units to
    // either side.
    if (Canvas* c = rect->GetCanvas(); c && c->ScaleFactor() > 0) width /= c->ScaleFactor();
    _targetPosition = rect->anchoredPosition;
    _onePosition = _targetPosition - Vector2(1.5f * width, 0);
    _zeroPosition = _targetPosition + Vector2(1.5f * width, 0);
    Place(_zeroPosition, Vector3(1));
    if (Node* s = _sparkle.Get()) s->SetActive(false);
}

void UICompleteHandler::Place(const Vector2& position, const Vector3& scale) {
    if (RectTransform* rect = _rect.Get()) {
        rect->anchoredPosition = position;
        rect->SetLocalScale(scale);
    }
}

void UICompleteHandler::OnFieldComplete(std::int32_t) {
    if (!node().ActiveInHierarchy()) return;
    // Stops a sequence still running, so that two of them do not move the pop-up at once.
    StopRoutine(_sequence);
    _sequence = StartRoutine(Sequence());
}

Routine UICompleteHandler::Sequence() {
    const float d = _duration;
    if (Node* s = _sparkle.Get()) s->SetActive(true);
    // The time counts down, so a falls from 1 towards 0 and the blend runs from _zeroPosition to
    // the target. A zero duration skips the loop, avoiding the division. Unscaled time keeps it
    // moving when game time is slowed or stopped.
    for (float t = d; t > 0; t -= Time::UnscaledDeltaTime()) {
        const float a = t / d;
        Place(UIEasing::SmoothStep(_targetPosition, _zeroPosition, a), UIEasing::SmoothStep(Vector3(1), _zeroScale, a));
        co_await NextFrame();
    }
    // The loop ends before a reaches exactly 0, so the final pose is set here.
    Place(_targetPosition, Vector3(1));
    co_await RealSeconds(d);
    for (float t = d; t > 0; t -= Time::UnscaledDeltaTime()) {
        const float a = t / d;
        Place(UIEasing::SmoothStep(_onePosition, _targetPosition, a), UIEasing::SmoothStep(_zeroScale, Vector3(1), a));
        co_await NextFrame();
    }
    Place(_zeroPosition, Vector3(1));
    if (Node* s = _sparkle.Get()) s->SetActive(false);
}

}  // namespace gr
