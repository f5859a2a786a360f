#pragma once
// The hay truck of the crossroad: placed at the crossroad's spawn point with its driver, and
// later sent off (half a second's pause, a smooth second up to cruising speed, 2.5 s on, then it
// stands where it is). HayTruckDoor swings a door open or shut along designer curves.
#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/core/GameEvent.h"

namespace gr {

class Driver;
class Node;

class HayTruck : public Component {
public:
    Ref<Node> truckView;
    Ref<Driver> driver;
    float _initialSpeed = 10;

    // Bound to the crossroad's truck-placed channel.
    void Replace(const Vector3& position);
    void StartDrive();
    float CurrentSpeed() const { return _currentSpeed; }
    bool IsDriving() const { return _drive.IsRunning(); }

    void Awake() override;

private:
    Routine Drive();
    float _currentSpeed = 0;
    RoutineHandle _drive;
};

class HayTruckDoor : public Component {
public:
    Ref<VoidEvent> onOpened, onClosed;
    Curve rotationOpen = Curve::EaseInOut(0, 0, 1, 75);
    Curve rotationClose = Curve::EaseInOut(0, 75, 1, 0);
    float openDuration = 0.6f;
    float closeDuration = 0.5f;

    void Open();
    void Close();

private:
    Routine Swing(const Curve* curve, float duration);
    RoutineHandle _swing;
};

}  // namespace gr
