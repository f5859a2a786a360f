/*
 * Enabling starts an endless slide from the origin and disabling stops it, so each enable begins a
 * new pass.
 */
#include "game/ui/UIFlareHandler.h"

#include "engine/scene/Time.h"
#include "engine/scene/Node.h"
#include "engine/ui/RectTransform.h"

namespace gr {

void UIFlareHandler::Awake() { _rect = Ref<RectTransform>(GetComponent<RectTransform>()); }

void UIFlareHandler::OnEnable() {
    StopRoutine(_slide);
    _slide = StartRoutine(Slide());
}

void UIFlareHandler::OnDisable() { StopRoutine(_slide); }

Routine UIFlareHandler::Slide() {
    for (;;) {
        if (RectTransform* r = _rect.Get()) r->anchoredPosition = Vector2(0);
        for (float t = 0; t < _coolDown; t += Time::UnscaledDeltaTime()) {
            if (RectTransform* r = _rect.Get()) r->anchoredPosition.x += _speed * Time::UnscaledDeltaTime();
            co_await NextFrame();
        }
        // With _coolDown at 0 or below, the inner loop never waits; this wait keeps the outer loop
        // from spinning forever within one frame.
        co_await NextFrame();
    }
}

}  // namespace gr
