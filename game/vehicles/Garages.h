#pragma once
// Garages beside the road. A garage slot (GarageHandler) builds one garage each time it is
// enabled, by its running count: a booster garage every third slot (where allowed), else by
// chance a loot garage (its chest field in front, Part of the loot field), else a normal one
// (sometimes with a bonus crate in front). While the player owns no truck, the slots of the
// truck garage's levels build that instead.
//   GarageBoosterHandler  a pile of crates to cut through; once the last one bursts the door
//                         falls and the ride-on car rolls out (CarBoosterHandler). While a
//                         crate of a pile shakes no crate bursts (CanDestroyGarbage).
//   GarageLootHandler     a garage with an open door, a coin sign, a light and the loot field.
//   GarageShop            a salesman who calls the player passing at 15 to 40 units and starts
//                         a trade when the player walks in; the door closes after the trade.
//   GarageTruckHandler / GarageTrigger  the truck garage, for players who own no truck yet.
// GarageDoor plays the door's moves ("DoorFall", "DoorOpen", "DoorStaticOpen") on the door node.
#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Template.h"
#include "game/core/GameEvent.h"

#include <string>
#include <vector>

namespace gr {

class AdMediation;
class AudioClipsData;
class BeamLightHandler;
class Collider;
class CrateInteruction;
class LootBoxField;
class ParticleSystem;

// The class-wide state of the garages, back to its start values (at every scene start).
void ResetGarageStatics();

class GarageDoor : public Component {
public:
    static constexpr float kMoveTime = 0.6f;
    Ref<Node> _door;
    // The light beam over the opening (it slides in when the door opens) and the door's sound,
    // played on this node's audio source when the door moves.
    Ref<BeamLightHandler> _beam;
    Ref<AudioClipsData> _doorSound;
    // How high the hinge at the door's top edge stands over the floor.
    float _hingeHeight = 2.9f;
    // The closed pose is the door's pose when first moved; open swings it up and in, a fall
    // drops it forward onto the ground.
    void SetTrigger(const std::string& name);
    const std::string& LastTrigger() const { return _last; }

    void OnDisable() override;

private:
    Routine Move(Vector3 position, Quaternion rotation, float time, bool falling);
    std::string _last;
    bool _captured = false;
    Vector3 _closedPosition{0};
    Quaternion _closedRotation{1, 0, 0, 0};
    RoutineHandle _move;
};

class GarageHandler : public Component {
public:
    enum class GarageType { Normal = 0, Booster = 1, Loot = 2, Truck = 3 };
    static int CurrentIndex;

    Vector3 _garageLocalPosition{3.93f, 0, 4.49f};
    float _bonusLootSpawnChance = 0;
    std::vector<Ref<Template>> _garageTypes;
    bool isLootBoxSpawn = false;
    bool isBoosterCarSpawn = false;
    // The truck garage (entry 3) stands in the slots of the levels that are multiples of this
    // while the player owns no truck (0: never); it goes before the other kinds.
    int _truckGarageEvery = 0;

    static bool IsTruckGarageLevel(int index, int every);
    // The kind a slot builds at running count `index` (read before the increment) with the
    // random draw `draw` (0..1).
    static GarageType Choose(int index, float draw, bool boosterAllowed, bool lootAllowed, float lootChance);
    Node* Garage() const { return _garage.Get(); }
    GarageType BuiltType() const { return _built; }

    void OnEnable() override;

private:
    Ref<Node> _garage;
    GarageType _built = GarageType::Normal;
};

class GarageNormalHandler : public Component {
public:
    Ref<Template> _bonusCratePrefab;
    float _bonusCrateSpawnChance = 0;

    void OnEnable() override;
    void OnDisable() override;
};

class CarBoosterHandler : public Component {
public:
    static constexpr float kMoveDelay = 0.4f;
    static constexpr float kMoveTime = 1.5f;
    Ref<Collider> sphereCollider;
    Curve _curveSpeed;
    Ref<Node> _sparkleParticle;
    Ref<VoidEvent> _onCarEnabled, _OnCharacterEnterField;

    void StartMove();
    bool IsWaiting() const { return _waiting; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider& other) override;

private:
    Routine Move();
    bool _waiting = false;
};

class GarageBoosterHandler : public Component {
public:
    static bool CanDestroyGarbage;
    static constexpr float kShakeTime = 0.1f;

    Ref<Template> _carBoosterPrefab;
    std::vector<Ref<Template>> _garbageList;

    Node* Car() const { return _carObj.Get(); }
    const std::vector<Ref<CrateInteruction>>& Garbage() const { return _garbageChildList; }
    bool IsListeningForReward() const { return _listening; }

    void GarbagePartDestroyed(CrateInteruction* crate);
    void ShakeGarbageAnimation(Node* target);
    void OpenCarGarage();

    // The ad service's reward notification, heard once the door fell: the player rides the
    // car booster then, and the car leaves.
    void OnRewardReceived();
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Routine Shake(Ref<Node> target);
    void StopListening();

    Ref<Node> _carObj;
    std::vector<Ref<CrateInteruction>> _garbageChildList;
    int _shaking = 0;
    bool _listening = false;
    int _rewardSubscription = 0;
    AdMediation* _ads = nullptr;
    bool _built = false;
};

class GarageLootHandler : public Component {
public:
    static constexpr float kRichChance = 0.3f;
    Ref<Template> _advCoinPrefab, _mysticLightPrefab, _triggerFieldFramePrefab, _confettiParticle, _richInteriorPrefab, _poorInteriorPrefab;

    LootBoxField* Field() const;
    Node* Interior() const { return _interior.Get(); }
    Node* Light() const { return _mysticLightParticleObj.Get(); }

    void HideLightParticle();
    void HidePlane();
    void ConfettiParticle();

    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<Node> _advCoinObj, _mysticLightParticleObj, _triggerFieldFrameObj, _interior;
};

class GarageShop : public Component {
public:
    static constexpr float kCallNear = 15.0f;
    static constexpr float kCallFar = 40.0f;
    Ref<VoidEvent> _tradeStart, _onPlayerCalled;
    Ref<Node> _salesman;
    Ref<Node> _door;  // scaled down to nothing while open, up to its size when closed
    float _closeDuration = 0.5f;
    Ref<Node> _spriteObject;

    bool IsActive() const { return _isActive; }
    bool IsTriggered() const { return _isTriggered; }
    float DoorWeight() const { return _doorWeight; }

    void CallPlayer();
    void OnTradeFinish();

    void OnEnable() override;
    void OnTriggerEnter(Collider& other) override;

private:
    Routine CallCheck();
    Routine TradeStart();
    Routine CloseDoor();
    void SetDoorWeight(float w);

    bool _isActive = true;
    bool _isTriggered = false;
    float _doorWeight = 0;
    Vector3 _doorScale{1};
    bool _doorCaptured = false;
};

class GarageTruckHandler : public Component {
public:
    Ref<Vector3Event> onTruckGarageSpawn;
    Ref<VoidEvent> onTruckGarageOpened;
    Ref<GarageDoor> anim;

    static bool CanOpen();
    void Open();
    void OnEnable() override;
};

class GarageTrigger : public Component {
public:
    Ref<Node> garagePos;
    Ref<Vector3Event> onCheracterDetected;
    Ref<Collider> trigger;
    bool hasReached = false;

    void ResetTrigger();
    void Start() override;
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace gr
