#pragma once
// TruckFollowCharacter: the owned truck's drive from field to field. Each time the player has
// walked into the next field the truck drives ahead along the road (+x) and stops 15 units before
// the end of the current sector. A trigger volume in front of it keeps the set of obstacles
// inside: while any is there the speed limit falls to 0, and once they are gone it rises back,
// so the truck halts behind the player (or a pet, a car) and moves on after it.
//
// The truck's node carries two child nodes where a pet climbs on ("PetClimbSocket") and sits
// ("PetIdleSocket").
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "game/core/GameEventListener.h"

#include <vector>

namespace gr {

class Collider;
class WheelRotateHandler;

class TruckFollowCharacter : public Component {
public:
    static constexpr float MAX_SPEED = 10.0f;
    // The truck parks this far before the end of the current sector.
    static constexpr float kStopBehind = 15.0f;
    static constexpr const char* kClimbSocket = "PetClimbSocket";
    static constexpr const char* kIdleSocket = "PetIdleSocket";

    // False while the truck is still chained.
    bool IsActive = true;
    Ref<Node> _inventoryTrigger;
    Ref<Node> _petTrigger;
    float _accelerationSpeed = 15.0f;
    // Spun by the drive's speed.
    std::vector<Ref<WheelRotateHandler>> _wheels;
    // After each drive, once the truck stands at the new field.
    VoidResponse onParked;

    // The truck the player owns and that runs (active, not chained), or nullptr.
    static TruckFollowCharacter* Find(World& world);
    Node* ClimbSocket() const { return node().FindChild(kClimbSocket); }
    Node* IdleSocket() const { return node().FindChild(kIdleSocket); }

    float MaxSpeed() const { return _maxSpeed; }
    float CurrentSpeed() const { return _currentSpeed; }
    bool IsDriving() const { return _driving; }
    int ObstacleCount() const { return static_cast<int>(_obstacles.size()); }

    // Bound to the moved-to-next-level channel.
    void OnMovingToNextLevel();
    // From the front trigger volume (TruckObstacleTrigger on its node).
    void ObstacleEntered(Collider& other);
    void ObstacleLeft(Collider& other);
    // Whether a collider counts as something in the truck's way: a solid collider of a moving
    // thing (a capsule mover or a body) that is not part of the truck.
    bool IsObstacle(const Collider& other) const;
    // The wheels turn as fast as the truck goes (0 stops them).
    void SetWheelSpeed(float speed);

    void Update() override;
    void OnDisable() override;

private:
    Routine Drive();
    void Advance(float speed, float dt);
    void ShowTriggers();
    void PruneObstacles();

    float _maxSpeed = MAX_SPEED;
    float _currentSpeed = 0;
    bool _driving = false;
    RoutineHandle _drive;
    std::vector<Ref<Collider>> _obstacles;
};

// On the truck's front trigger volume: reports what enters and leaves it to the truck above.
class TruckObstacleTrigger : public Component {
public:
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

}  // namespace gr
