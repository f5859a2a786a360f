/*
 * Enabling runs Pop on this node's rectangle, if it has one; Pop keeps no state in the component.
 */
#include "game/ui/UIPopUp.h"

#include "engine/scene/Time.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIEasing.h"

namespace gr {

void UIPopUp::OnEnable() {
    if (auto* rect = GetComponent<RectTransform>()) StartRoutine(Pop(Ref<RectTransform>(rect), _duration));
}

// The arguments are taken by value because the routine outlives the call that starts it.
Routine UIPopUp::Pop(Ref<RectTransform> rect, float duration) {
    if (!rect) co_return;
    // A scale of 0.5 goes from 0.4 to 0.6, then to 0.5.
    const float k = rect->localScale().x;
    for (float r = duration; r > 0; r -= Time::UnscaledDeltaTime()) {
        if (rect) rect->SetLocalScale(UIEasing::SmoothStep(1.2f * k, 0.8f * k, r / duration));
        co_await NextFrame();
    }
    if (rect) rect->SetLocalScale(1.2f * k);
    for (float r = duration; r > 0; r -= Time::UnscaledDeltaTime()) {
        if (rect) rect->SetLocalScale(UIEasing::SmoothStep(k, 1.2f * k, r / duration));
        co_await NextFrame();
    }
    if (rect) rect->SetLocalScale(k);
}

}  // namespace gr
