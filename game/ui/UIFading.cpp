/*
 * OnEnable finds or adds the canvas group and starts Opening; Disable replaces that with Closing,
 * which ends by deactivating the node. _closing turns away repeated Disable calls until the next
 * enable, and _frozeTimers marks that this panel took the shared freeze flag. Both fades drive the
 * extra panels with the same alpha as the main group.
 */
#include "game/ui/UIFading.h"

#include "engine/audio/AudioSystem.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/ui/Canvas.h"
#include "game/ui/TimersFreeze.h"
#include "game/ui/UIEasing.h"

namespace gr {

void UIFading::OnEnable() {
    CanvasGroup* group = GetComponent<CanvasGroup>();
    if (!group) group = node().AddComponent<CanvasGroup>();
    _canvasGroup = Ref<CanvasGroup>(group);
    _closing = false;
    StartRoutine(Opening());
}

void UIFading::Disable() {
    if (!node().ActiveInHierarchy() || _closing) return;
    _closing = true;
    // An opening still waiting or fading would otherwise run on beside the closing, writing its
    // own alpha and perhaps taking the freeze afterwards.
    StopAllRoutines();
    StartRoutine(Closing());
}

void UIFading::TurnOnSound(bool on) {
    if (!Mutes()) return;
    if (on) Audio::RemoveMuter(this);
    else Audio::AddMuter(this);
}

Routine UIFading::Opening() {
    CanvasGroup* group = _canvasGroup.Get();
    group->alpha = 0;
    group->blocksRaycasts = false;
    group->interactable = false;
    // During the delay and the wait below, the panel is transparent and lets clicks through to
    // what lies under it.
    if (_delay > 0) co_await Seconds(_delay);
    if (!_isSubWindow) {
        while (TimersFreeze::IsFrozen()) co_await NextFrame();
        TimersFreeze::Set(true);
        _frozeTimers = true;
    }
    if ((group = _canvasGroup.Get())) group->blocksRaycasts = true;
    // The extra panels come on with whatever alpha they had; the first pass of the fade sets it to
    // 0 before any frame is awaited.
    for (auto& e : _additionalElements)
        if (CanvasGroup* g = e.Get()) g->node().SetActive(true);
    const float d = _fadeTime;
    for (float r = d; r > 0; r -= Time::UnscaledDeltaTime()) {
        const float a = UIEasing::SmoothStep(1, 0, r / d);
        if ((group = _canvasGroup.Get())) group->alpha = a;
        for (auto& e : _additionalElements)
            if (CanvasGroup* g = e.Get()) g->alpha = a;
        co_await NextFrame();
    }
    if ((group = _canvasGroup.Get())) {
        group->alpha = 1;
        // Clicks have been caught since before the fade, but the panel's controls respond only
        // from here.
        group->interactable = true;
    }
    for (auto& e : _additionalElements)
        if (CanvasGroup* g = e.Get()) g->alpha = 1;
    TurnOnSound(false);
}

Routine UIFading::Closing() {
    TurnOnSound(true);
    CanvasGroup* group = _canvasGroup.Get();
    if (group) group->interactable = false;
    const float d = _fadeTime;
    for (float r = d; r > 0; r -= Time::UnscaledDeltaTime()) {
        const float a = UIEasing::SmoothStep(0, 1, r / d);
        if ((group = _canvasGroup.Get())) group->alpha = a;
        for (auto& e : _additionalElements)
            if (CanvasGroup* g = e.Get()) g->alpha = a;
        co_await NextFrame();
    }
    if ((group = _canvasGroup.Get())) {
        group->blocksRaycasts = false;
        group->alpha = 0;
    }
    if (!_isSubWindow) {
        TimersFreeze::Set(false);
        // Dropped before the node is switched off, so OnDisable does not release the freeze a
        // second time.
        _frozeTimers = false;
    }
    for (auto& e : _additionalElements)
        if (CanvasGroup* g = e.Get()) g->node().SetActive(false);
    node().SetActive(false);
}

void UIFading::OnDisable() {
    // However the panel goes away, it stops muting and stops freezing the timers.
    Audio::RemoveMuter(this);
    if (_frozeTimers) {
        _frozeTimers = false;
        TimersFreeze::Set(false);
    }
}

}  // namespace gr
