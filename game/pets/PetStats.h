#pragma once
// What makes one pet differ from another and from its own earlier levels: its three attributes
// and how they grow with the upgrade level (curves in a PetProgression), the tuning values of a
// kind of pet (PetSettings), and the modifiers through which the attributes reach its body.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/DataAsset.h"
#include "engine/scene/Node.h"
#include "game/inventory/InventoryItem.h"
#include "game/inventory/ItemUpgradeInfo.h"

#include <cstdint>
#include <vector>

namespace gr {

class Pet;

enum class AttackType : std::int32_t {
    // Walks to the nearest suitable patch of grass, stops and attacks it.
    Single = 0,
    // Crosses to the farthest suitable patch, cutting on the way with its particles on.
    Droideka = 1,
};

class PetAttributes {
public:
    PetAttributes() = default;
    PetAttributes(float radius, float attackSpeed, float energy) : Radius(radius), AttackSpeed(attackSpeed), Energy(energy) {}
    // Scale of the cutting area and of every scaled part.
    float Radius = 1;
    // Multiplies the attack animation's speed and the pet's movement and turning.
    float AttackSpeed = 1;
    // The consumption rate shown for the pool is divided by it.
    float Energy = 1;
};

// One per kind of pet, shared by every instance.
class PetProgression : public DataAsset {
public:
    Ref<CurveData> _radiusProgression;
    Ref<CurveData> _attackSpeedProgression;
    Ref<CurveData> _energyProgression;

    float GetRadius(std::int32_t level) const { return Eval(_radiusProgression, level); }
    float GetAttackSpeed(std::int32_t level) const { return Eval(_attackSpeedProgression, level); }
    float GetEnergy(std::int32_t level) const { return Eval(_energyProgression, level); }
    // The time of the energy curve's last key, truncated (0 without keys).
    std::int32_t MaxLevel() const;

private:
    static float Eval(const Ref<CurveData>& c, std::int32_t level) { return c ? c->Evaluate(static_cast<float>(level)) : 1.0f; }
};

class PetSettings : public DataAsset {
public:
    float _moveSpeed = 4;
    float _accelerationSpeed = 4;
    float _rotationSpeed = 6;
    float _lookThreshold = 20;
    float _stoppingDistance = 0.5f;
    float _obstacleDetectDistance = 3;
    float _obstacleOffsetDistance = 1.5f;
    float _followRadius = 10;
    float _stoppingRadius = 4;
    float _clearModePercentage = 0.1f;
    float _teleportTimer = 3;

    float MoveSpeed() const { return _moveSpeed; }
    float AccelerationSpeed() const { return _accelerationSpeed; }
    float RotationSpeed() const { return _rotationSpeed; }
    float LookThreshold() const { return _lookThreshold; }
    float StoppingDistance() const { return _stoppingDistance; }
    float ObstacleDetectDistance() const { return _obstacleDetectDistance; }
    float ObstacleOffsetDistance() const { return _obstacleOffsetDistance; }
    float FollowRadius() const { return _followRadius; }
    float StoppingRadius() const { return _stoppingRadius; }
    float ClearModePercentage() const { return _clearModePercentage; }
    float TeleportTimer() const { return _teleportTimer; }
};

class BaseModifier : public Component {
public:
    virtual void Notify(const PetAttributes& attributes) = 0;
};

// Scales its node by the Radius attribute (optionally keeping its height). With
// _disableAfterInit its node is switched off at creation until content switches it on.
class ScaleModifier : public BaseModifier {
public:
    bool _disableAfterInit = true;
    bool _excludeY = false;
    const Vector3& InitialScale() const { return _initialScale; }
    void Notify(const PetAttributes& attributes) override;
    void Awake() override;

private:
    Vector3 _initialScale{1};
    bool _captured = false;
};

// Passes the AttackSpeed attribute on as the pet's speed multiplier.
class SpeedModifier : public BaseModifier {
public:
    void Notify(const PetAttributes& attributes) override;
    void Awake() override;

private:
    Ref<Pet> _pet;
};

// The level and attributes of one live pet. The level is read from the stored settings under the
// name of the game's current pet (the pet holder's item), so a preview shows that pet's level.
class PetStats {
public:
    PetStats(Pet& pet, PetProgression* progression);

    const PetAttributes& Attributes() const { return _attributes; }
    std::int32_t CurrentLevel() const { return _currentLevel; }
    void NotifyModifiers();
    PetUpgradeInfo GetUpgradeInfo() const;
    // One level up (no bound of its own), stored at once.
    void Upgrade();

private:
    void FetchAttributes();

    std::int32_t _currentLevel = 0;
    PetAttributes _attributes;
    std::vector<Ref<BaseModifier>> _modifiers;
    Ref<PetProgression> _petProgression;
    Pet* _pet;
};

}  // namespace gr
