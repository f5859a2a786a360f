/*
 * Moves the truck and its doors by routines that write the node's transform once a frame. Replace
 * puts the truck back to a standing start, StartDrive then runs Drive through to its end, and a
 * door's Open and Close share Swing with different curves.
 */
#include "game/vehicles/HayTruck.h"

#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "game/world/Crossroad.h"

namespace gr {

void HayTruck::Awake() {
    if (Node* v = truckView.Get()) v->SetActive(false);
    if (Driver* d = driver.Get()) d->node().SetActive(false);
}

void HayTruck::Replace(const Vector3& p) {
    // A drive still running would push the truck away from its new place, so it is stopped first.
    StopRoutine(_drive);
    _currentSpeed = 0;
    if (Node* v = truckView.Get()) v->SetActive(true);
    if (Driver* d = driver.Get()) {
        d->node().SetActive(true);
        d->ResetNPC();
    }
    node().SetPosition(Vector3(p.x, node().Position().y, p.z));
}

void HayTruck::StartDrive() {
    if (!node().ActiveInHierarchy() || _drive.IsRunning()) return;
    _drive = StartRoutine(Drive());
}

Routine HayTruck::Drive() {
    co_await Seconds(0.5);
    // With the default speed of 10 this eased second covers about 5 units and the steady stretch
    // below about 25.
    for (float t = 0; t < 1; t += Time::DeltaTime()) {
        _currentSpeed = _initialSpeed * Math::SmoothStep01(t);
        node().SetPosition(node().Position() + node().Forward() * (_currentSpeed * Time::DeltaTime()));
        co_await NextFrame();
    }
    _currentSpeed = _initialSpeed;
    for (float t = 0; t < 2.5f; t += Time::DeltaTime()) {
        node().SetPosition(node().Position() + node().Forward() * (_currentSpeed * Time::DeltaTime()));
        co_await NextFrame();
    }
    _currentSpeed = 0;
}

void HayTruckDoor::Open() {
    StopRoutine(_swing);
    if (node().ActiveInHierarchy()) _swing = StartRoutine(Swing(&rotationOpen, openDuration));
}

void HayTruckDoor::Close() {
    if (VoidEvent* e = onClosed.Get()) e->Raise();
    StopRoutine(_swing);
    if (node().ActiveInHierarchy()) _swing = StartRoutine(Swing(&rotationClose, closeDuration));
}

Routine HayTruckDoor::Swing(const Curve* curve, float duration) {
    // t is the share of the swing done; a duration of 0 steps it to 2, which ends the loop after
    // one frame. The end angle is set after the loop, as frame steps rarely land on 1.
    for (float t = 0; t <= 1; t += duration > 0 ? Time::DeltaTime() / duration : 2.0f) {
        const Vector3 e = node().LocalEulerAngles();
        node().SetLocalEulerAngles(Vector3(e.x, curve->Evaluate(t), e.z));
        co_await NextFrame();
    }
    const Vector3 e = node().LocalEulerAngles();
    node().SetLocalEulerAngles(Vector3(e.x, curve->Evaluate(1), e.z));
}

}  // namespace gr
