/*
 * Plays the unlock pop-up's timed reveal afresh on each enable and stops it on disable; a separate
 * component raises the truck-activation channel on request.
 */
#include "game/vehicles/UITruckUnlocked.h"

namespace gr {

void UITruckUnlockedHandler::OnEnable() {
    StopRoutine(_play);
    _play = StartRoutine(Unveil({.realTime = true, .lock = kLockDelay, .title = kTitleDelay, .description = kDescriptionDelay, .close = kCloseDelay}));
}

void UITruckUnlockedHandler::OnDisable() {
    StopRoutine(_play);
    UIUnlockPopup::OnDisable();
}

void UITruckActivator::ActivateTruck() {
    if (VoidEvent* e = onTruckActivate.Get()) e->Raise();
}

}  // namespace gr
