#pragma once
// TruckHandler: decides when the chained truck is shown (from the completed level number that
// "TruckSpawnIndex" holds) and shows the owned truck at start. The small truck components live
// here too: the truck's trigger volumes (inventory and pet feeding), the earn check, and the
// spinning wheels.
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "game/core/GameEvent.h"

#include <cstdint>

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

// Raises its channel when the level reaches the level at which a truck is earned.
class TruckEarnHandler : public Component {
public:
    int levelToEarnTruckIndex = 5;
    Ref<VoidEvent> onTruckEarn;
    void TryToEarn();
};

// Spins a wheel about its right axis at Speed x speedMultiplier degrees a second.
class WheelRotateHandler : public Component {
public:
    float speedMultiplier = 10.0f;
    float Speed = 0;
    void Update() override;
};

}  // namespace gr
