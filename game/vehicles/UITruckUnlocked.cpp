#include "game/vehicles/UITruckUnlocked.h"

#include "engine/ui/Canvas.h"
#include "game/ui/UIFading.h"

namespace gr {
namespace {
void Show(const Ref<Node>& n, bool on) {
    if (Node* p = n.Get()) p->SetActive(on);
}
}  // namespace

void UITruckUnlockedHandler::OnEnable() {
    StopRoutine(_play);
    _play = StartRoutine(Play());
}

Routine UITruckUnlockedHandler::Play() {
    co_await RealSeconds(kLockDelay);
    Show(_lockClose, false);
    Show(_loclOpen, true);
    co_await RealSeconds(kTitleDelay);
    Show(_title, true);
    co_await RealSeconds(kDescriptionDelay);
    Show(_description, true);
    co_await RealSeconds(kCloseDelay);
    if (UIFading* f = _uiFading.Get()) f->Disable();
}

void UITruckUnlockedHandler::OnDisable() {
    StopRoutine(_play);
    Show(_title, false);
    Show(_description, false);
    Show(_lockClose, true);
    Show(_loclOpen, false);
}

void UITruckActivator::ActivateTruck() {
    if (VoidEvent* e = onTruckActivate.Get()) e->Raise();
}

}  // namespace gr
