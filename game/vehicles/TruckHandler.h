#pragma once
// TruckHandler: decides when the chained truck is shown (from the completed level number that
// "TruckSpawnIndex" holds) and shows the owned truck at start. The small truck components live
// here too: the truck's trigger volumes (inventory and pet feeding), the earn check, and the
// spinning wheels.
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "game/core/GameEvent.h"

#include <cstdint>
#include <vector>

namespace gr {

class TruckSettings;

class TruckHandler : public Component {
public:
    static constexpr const char* kSpawnIndexKey = "TruckSpawnIndex";

    Ref<Node> _chainedTruck;
    Ref<Node> _normalTruck;
    Ref<TruckSettings> _settings;
    // The owned truck parks on the road at this z.
    float _roadZ = -23.0f;

    int SpawnIndex() const { return _spawnIndex; }

    // Bound to the field-completed channel (the completed level number).
    void OnFieldCompleted(std::int32_t level);
    // Pushes the chained truck UnlockLevelIndex fields beyond the current level.
    void UpdateSpawnIndex();
    void OnTradeFinsih() {}
    // A garage truck reached the road: the owned truck takes its place (and its drive on, when
    // one was asked for), the garage truck goes, and a chained truck still shown is taken away.
    void TakeOver(Node& garageTruck);

    void Awake() override;
    void Start() override;

private:
    int UnlockLevelIndex() const;
    int _spawnIndex = 0;
};

// The truck's trigger volume for the inventory and the pet feeding: the player walking in opens
// both; leaving (or the volume being switched off) closes the feeding.
class TruckInteruction : public Component {
public:
    Ref<BoolEvent> _inventoryActivate;
    Ref<BoolEvent> _feedPetActivate;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnDisable() override;
};

// Raises its channel when the level is the level at which the truck earns. With an interval
// set, the truck earns again that many levels later (and a start past the earning level waits
// for the next one on that rhythm); without, it earns once.
class TruckEarnHandler : public Component {
public:
    int levelToEarnTruckIndex = 5;
    int earnEveryLevels = 0;
    Ref<VoidEvent> onTruckEarn;
    // Once per level, however often it is told.
    void TryToEarn();
    void Start() override;

private:
    int _earnedLevel = 0;
};

// Spins a wheel about its right axis at Speed x speedMultiplier degrees a second.
class WheelRotateHandler : public Component {
public:
    float speedMultiplier = 10.0f;
    float Speed = 0;
    void Update() override;
    // Gives every wheel of a vehicle the vehicle's speed (wheels already gone are passed over).
    static void SetSpeed(const std::vector<Ref<WheelRotateHandler>>& wheels, float speed);
};

}  // namespace gr
