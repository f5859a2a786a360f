/*
 * Plays the unlock sequence as one routine of waits and node switches, and puts the nodes back to
 * the locked look when the pop-up is disabled.
 */
#include "game/ui/UIUnlockPopup.h"

#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "game/ui/UIFading.h"

namespace gr {
namespace {
void Show(const Ref<Node>& n, bool on) {
    if (Node* p = n.Get()) p->SetActive(on);
}
WaitAwaiter Wait(bool realTime, float seconds) { return realTime ? RealSeconds(seconds) : Seconds(seconds); }
}  // namespace

Routine UIUnlockPopup::Unveil(Timing timing) {
    co_await Wait(timing.realTime, timing.lock);
    OnUnlocking();
    Show(_lockClose, false);
    Show(_loclOpen, true);
    co_await Wait(timing.realTime, timing.title);
    Show(_title, true);
    // A description wait of 0 still shows the description; only a negative one skips both the wait
    // and the step.
    if (timing.description >= 0) {
        co_await Wait(timing.realTime, timing.description);
        Show(_description, true);
    }
    co_await Wait(timing.realTime, timing.close);
    if (UIFading* f = _uiFading.Get()) f->Disable();
}

void UIUnlockPopup::ResetView() {
    Show(_title, false);
    Show(_description, false);
    Show(_lockClose, true);
    Show(_loclOpen, false);
}

void UIUnlockPopup::OnDisable() { ResetView(); }

}  // namespace gr
