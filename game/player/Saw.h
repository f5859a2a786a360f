#pragma once
// Saw: the grass cutter the character carries, on the instance of the equipped saw item. Its
// size comes from two sources, applied on every frame tick:
//   - the scale value (0.5 to 2): grows while the current field's grass falls, shrinks by 0.1
//     (never below 1) when the saw cuts a prop, and is set to 2 when the character leaves the
//     grass-cutter mount;
//   - the upgrade level of the equipped saw: each level widens the saw by 1 % and pushes it 1 %
//     of its start distance further out from the character.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "game/inventory/InventoryItem.h"
#include "game/inventory/ItemUpgradeInfo.h"

#include <functional>

namespace gr {

class CharacterControll;
class LevelManager;
class InventoryUpgradedItem;

class Saw : public Component {
public:
    static constexpr float kMinScaleValue = 0.5f;
    static constexpr float kMaxScaleValue = 2.0f;
    static constexpr float kShrinkStep = 0.1f;
    static constexpr float kShrinkFloor = 1.0f;

    // Where the saw reads the current field's share of grass left (0 to 1). The default reads
    // the level manager's current field; with no field it reads 1 (nothing grows the saw).
    using GrassLeftSource = std::function<float()>;
    static void SetGrassLeftSource(GrassLeftSource source);
    static float CurrentGrassLeft();
    static float GrassLeftOf(const LevelManager* levelManager);

    Node* LeftHandGoal() const { return _leftHandGoal.Get(); }
    Node* RightHandGoal() const { return _rightHandGoal.Get(); }
    const SawUpgradeInfo& UpgradeInfo() const { return _sawStats; }
    InventoryUpgradedItem* ItemInfo() const { return _itemInfo.Get(); }
    float GetScaleValue() const { return _sawScaleValue; }
    float SetScaleValue(float value) {
        _sawScaleValue = value;
        return _sawScaleValue;
    }

    // Designer values, set when the template is built.
    void SetHandGoals(Node* left, Node* right) {
        _leftHandGoal = Ref<Node>(left);
        _rightHandGoal = Ref<Node>(right);
    }
    void SetCutterShaft(Node* shaft) { _cutterShaft = Ref<Node>(shaft); }

    // Called by the character's saw holder right after it made this instance: takes the
    // holder's current item and loads its stored level.
    void Load();
    // One level up, stored at once under the equipped saw's name. Called after payment.
    void UpgradeSaw();
    void SawShrink();

    void Start() override;
    void Update() override;

private:
    void UpdateScale();
    void UpdatePosition();

    Ref<Node> _leftHandGoal, _rightHandGoal;
    Ref<Node> _cutterShaft;
    int _currentRadius = 0;
    float _sawScaleSpeed = 150;
    float _sawScaleValue = 1;
    float _lastGrassLeft = 1;
    float _distanceSaw = 0;
    Vector3 _sawDefaultScale{1};
    Vector3 _defaultPositionSaw{0};
    Vector3 _distanceShaft{0};
    SawUpgradeInfo _sawStats;
    Ref<CharacterControll> _character;
    Ref<LevelManager> _levelManager;
    Ref<InventoryUpgradedItem> _itemInfo;
};

}  // namespace gr
