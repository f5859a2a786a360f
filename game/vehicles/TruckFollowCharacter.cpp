/*
 * Runs the owned truck's drive as a routine started by OnMovingToNextLevel, while Update moves the
 * speed limit beside it. The two meet in _maxSpeed: Update lowers or raises it from the obstacle
 * set, and Drive reads it each frame for the speed it hands to Advance. The front trigger volume
 * feeds that set. The inventory and pet triggers are off during the drive, until ShowTriggers runs
 * at its end.
 */
#include "game/vehicles/TruckFollowCharacter.h"

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/core/RunReport.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "game/core/LevelManager.h"
#include "game/vehicles/TruckHandler.h"
#include "game/vehicles/TruckPets.h"

#include <algorithm>

namespace gr {

TruckFollowCharacter* TruckFollowCharacter::Find(World& world) {
    for (TruckFollowCharacter* t : world.FindObjectsOfType<TruckFollowCharacter>())
        if (t->IsActive) return t;
    return nullptr;
}

bool TruckFollowCharacter::IsObstacle(const Collider& other) const {
    // Triggers and the truck's own colliders are ruled out first, so the truck can't block itself.
    if (other.IsTrigger() || other.node().IsChildOf(&node())) return false;
    return dynamic_cast<const CharacterController*>(&other) || other.AttachedRigidbody() || other.GetComponentInParent<Rigidbody>();
}

void TruckFollowCharacter::ObstacleEntered(Collider& other) {
    if (!IsObstacle(other)) return;
    for (auto& o : _obstacles)
        if (o.Get() == &other) return;
    _obstacles.emplace_back(&other);
}

void TruckFollowCharacter::ObstacleLeft(Collider& other) {
    std::erase_if(_obstacles, [&](const Ref<Collider>& o) { return o.Get() == &other; });
}

void TruckFollowCharacter::PruneObstacles() {
    // A collider that was destroyed, disabled or deactivated inside has left.
    std::erase_if(_obstacles, [](const Ref<Collider>& o) { return !o || !o->InWorld(); });
}

void TruckFollowCharacter::Update() {
    if (!IsActive) return;
    // Pruning comes before the empty check, so a collider that went away without an exit call
    // can't hold the limit down.
    PruneObstacles();
    // At the default 15 the limit falls from 10 to 0 in about 0.67 seconds and climbs back as
    // fast.
    const float step = _accelerationSpeed * Time::DeltaTime();
    if (!_obstacles.empty()) _maxSpeed = std::max(0.0f, _maxSpeed - step);
    else _maxSpeed = std::min(MAX_SPEED, _maxSpeed + step);
}

void TruckFollowCharacter::OnDisable() { _obstacles.clear(); }

void TruckFollowCharacter::OnMovingToNextLevel() {
    if (!IsActive || !node().ActiveInHierarchy()) return;
    if (Node* n = _inventoryTrigger.Get()) n->SetActive(false);
    if (Node* n = _petTrigger.Get()) n->SetActive(false);
    // Stopping an unfinished drive first keeps two routines from moving the truck at once.
    if (_drive) StopRoutine(_drive);
    _drive = StartRoutine(Drive());
}

void TruckFollowCharacter::SetWheelSpeed(float speed) { WheelRotateHandler::SetSpeed(_wheels, speed); }

void TruckFollowCharacter::Advance(float speed, float dt) {
    SetWheelSpeed(speed);
    node().SetPosition(node().Position() + Vector3(speed * dt, 0, 0));
}

Routine TruckFollowCharacter::Drive() {
    _driving = true;
    co_await Seconds(0.1);
    float t = 0;
    for (;;) {
        LevelManager* manager = LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance();
        Node* sector = manager ? manager->CurrentSector() : nullptr;
        Node* end = sector && sector->ChildCount() > 0 ? sector->Child(0) : nullptr;
        // With the sector's end at x = 100 the drive stops at x = 85 or beyond. The end is looked
        // up again each frame, and a missing manager, sector or child ends the drive as well.
        if (!end || node().Position().x - end->Position().x >= -kStopBehind) break;
        const float dt = Time::DeltaTime();
        _currentSpeed = Math::Lerp(0.0f, _maxSpeed, t);
        Advance(_currentSpeed, dt);
        t += dt;
        co_await NextFrame();
    }
    // Half a second from full speed, eased.
    const float duration = _currentSpeed / MAX_SPEED * 0.5f;
    // A truck at speed 10 brakes for 0.5 seconds, one at 5 for 0.25; at 0 the loop is skipped.
    for (float e = 0; e < duration;) {
        co_await NextFrame();
        const float dt = Time::DeltaTime();
        e += dt;
        _currentSpeed = Math::Lerp(_maxSpeed, 0.0f, Math::SmoothStep01(e / duration));
        Advance(_currentSpeed, dt);
    }
    _currentSpeed = 0;
    SetWheelSpeed(0);
    _driving = false;
    RunReport::Increment("truck_drives");
    ShowTriggers();
    onParked.Invoke(Void{});
}

void TruckFollowCharacter::ShowTriggers() {
    if (Node* n = _inventoryTrigger.Get()) n->SetActive(true);
    if (Node* n = _petTrigger.Get()) n->SetActive(TruckPets::PetRides(GetWorld()));
}

void TruckObstacleTrigger::OnTriggerEnter(Collider& other) {
    if (auto* truck = GetComponentInParent<TruckFollowCharacter>(true)) truck->ObstacleEntered(other);
}

void TruckObstacleTrigger::OnTriggerExit(Collider& other) {
    if (auto* truck = GetComponentInParent<TruckFollowCharacter>(true)) truck->ObstacleLeft(other);
}

}  // namespace gr
