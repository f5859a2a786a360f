#pragma once
// The truck-unlocked pop-up: once shown, the closed lock springs open, the title and then the
// description appear, and the pop-up fades out by itself. UITruckActivator raises the channel
// that sends a waiting garage truck onto the road.
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "game/core/GameEvent.h"
#include "game/ui/UIUnlockPopup.h"

namespace gr {

class UITruckUnlockedHandler : public UIUnlockPopup {
public:
    // Real seconds (the pop-up plays while the game may be frozen under it).
    static constexpr float kLockDelay = 1.0f;
    static constexpr float kTitleDelay = 0.3f;
    static constexpr float kDescriptionDelay = 2.0f;
    static constexpr float kCloseDelay = 3.0f;

    void OnEnable() override;
    void OnDisable() override;

private:
    RoutineHandle _play;
};

class UITruckActivator : public Component {
public:
    Ref<VoidEvent> onTruckActivate;
    void ActivateTruck();
};

}  // namespace gr
