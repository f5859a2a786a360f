#pragma once
// The farmer at the hay truck lends the player his ride-on mower: the mount is held for the
// ride's time and then given back. A ride is refused while the player already rides.
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "game/core/GameEvent.h"
#include "game/player/MountHold.h"

namespace gr {

class MowerRide : public Component {
public:
    static constexpr float kRideSeconds = 30;
    Ref<BoolEvent> _booster;
    float _rideSeconds = kRideSeconds;

    // Starts the ride; false when the player is already mounted or this mower is out.
    bool Ride();
    bool IsRiding() const { return _mount.IsHeld(); }

    void OnDisable() override;

private:
    Routine GiveBack();
    MountHold _mount;
};

}  // namespace gr
