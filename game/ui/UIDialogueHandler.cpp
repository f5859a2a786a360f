/*
 * Enable runs two routines side by side: Opening waits for the shared freeze flag, takes it and
 * fades alpha in, while Pop scales the rectangle, then turns input on and calls
 * InteractableEnabled. Closing fades out, releases the flag and deactivates the node. _frozeTimers
 * records that this window took the flag. Everything is timed in unscaled time.
 */
#include "game/ui/UIDialogueHandler.h"

#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/core/LevelManager.h"
#include "game/ui/TimersFreeze.h"
#include "game/ui/UIEasing.h"

namespace gr {

namespace {
void SetFrozen(bool frozen) { TimersFreeze::Set(frozen); }
bool Frozen() { return TimersFreeze::IsFrozen(); }
}  // namespace

void UIDialogueHandler::Enable() {
    StartRoutine(Opening());
    StartRoutine(Pop());
}

void UIDialogueHandler::Diasable() {
    if (!node().ActiveInHierarchy()) return;
    StartRoutine(Closing());
}

Routine UIDialogueHandler::Opening() {
    CanvasGroup* group = _canvasGroup.Get();
    if (group) {
        group->alpha = 0;
        group->blocksRaycasts = false;
        group->interactable = false;
    }
    while (Frozen()) co_await NextFrame();
    // No wait lies between seeing the flag clear and setting it, so of two waiting windows the
    // second finds it set again and keeps waiting.
    SetFrozen(true);
    _frozeTimers = true;
    group = _canvasGroup.Get();
    if (group) group->blocksRaycasts = true;
    const float d = _fadeTime;
    for (float r = d; r > 0; r -= Time::UnscaledDeltaTime()) {
        // Time counts down, so the end value is passed first: r = d gives alpha 0, and r = d / 2
        // gives 0.5.
        if ((group = _canvasGroup.Get())) group->alpha = UIEasing::SmoothStep(1, 0, r / d);
        co_await NextFrame();
    }
    if ((group = _canvasGroup.Get())) group->alpha = 1;
}

Routine UIDialogueHandler::Pop() {
    RectTransform* rect = _rect.Get();
    if (!rect) co_return;
    // The resting scale is read once and all sizes derive from it: k = 2 runs from 1.6 to 2.4 and
    // back to 2.
    const float k = rect->localScale().x;
    const float d = _fadeTime;
    for (float r = d; r > 0; r -= Time::UnscaledDeltaTime()) {
        if ((rect = _rect.Get())) rect->SetLocalScale(UIEasing::SmoothStep(1.2f * k, 0.8f * k, r / d));
        co_await NextFrame();
    }
    if ((rect = _rect.Get())) rect->SetLocalScale(1.2f * k);
    for (float r = d; r > 0; r -= Time::UnscaledDeltaTime()) {
        if ((rect = _rect.Get())) rect->SetLocalScale(UIEasing::SmoothStep(k, 1.2f * k, r / d));
        co_await NextFrame();
    }
    if ((rect = _rect.Get())) rect->SetLocalScale(k);
    if (CanvasGroup* group = _canvasGroup.Get()) group->interactable = true;
    InteractableEnabled.Invoke();
}

Routine UIDialogueHandler::Closing() {
    CanvasGroup* group = _canvasGroup.Get();
    if (group) group->interactable = false;
    const float d = _fadeTime;
    for (float r = d; r > 0; r -= Time::UnscaledDeltaTime()) {
        if ((group = _canvasGroup.Get())) group->alpha = UIEasing::SmoothStep(0, 1, r / d);
        co_await NextFrame();
    }
    if ((group = _canvasGroup.Get())) group->alpha = 0;
    // Closing clears the freeze even when another component set it.
    SetFrozen(false);
    // Cleared before the node goes off, so OnDisable finds no freeze left to release.
    _frozeTimers = false;
    node().SetActive(false);
}

void UIDialogueHandler::OnDisable() {
    // A window switched off by other means than its closing fade must not leave the game frozen.
    if (_frozeTimers) {
        _frozeTimers = false;
        SetFrozen(false);
    }
}

}  // namespace gr
