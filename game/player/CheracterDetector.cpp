/*
 * Raises its channel once when a collider belonging to a CharacterControll enters; flag and
 * collider change before the raise, so a listener may call ResetTrigger and leave it armed.
 */
#include "game/player/CheracterDetector.h"

#include "engine/physics/Collider.h"
#include "game/player/CharacterControll.h"

namespace gr {

void CheracterDetector::OnTriggerEnter(Collider& other) {
    if (_isReached || !other.GetComponentInParent<CharacterControll>()) return;
    if (Collider* own = GetComponent<Collider>()) own->SetEnabled(false);
    _isReached = true;
    if (VoidEvent* e = onCheracterDetected.Get()) e->Raise();
}

void CheracterDetector::ResetTrigger() {
    if (Collider* own = GetComponent<Collider>()) own->SetEnabled(true);
    _isReached = false;
}

}  // namespace gr
