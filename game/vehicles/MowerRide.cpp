#include "game/vehicles/MowerRide.h"

#include "game/player/CharacterControll.h"

namespace gr {

bool MowerRide::Ride() {
    CharacterControll* c = CharacterControll::Player();
    if (!c || c->IsMount || _mount.IsHeld()) return false;
    _mount.Take(_booster);
    StartRoutine(GiveBack());
    return true;
}

Routine MowerRide::GiveBack() {
    co_await Seconds(_rideSeconds);
    _mount.Release();
}

// The ride's clock goes with the truck: the mower is given back then.
void MowerRide::OnDisable() { _mount.Release(); }

}  // namespace gr
