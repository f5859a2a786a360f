#pragma once
// Loot boxes: small creature-like boxes that run around inside their sector. Once the sector is
// the current one, the player's saw bursts a box (a pet's cutter does not); two seconds later
// the reward window opens. The money box only runs; the star box also hops and cannot be cut
// while it is up. A box whose sector was left behind runs home to the sector's centre and
// vanishes there.
//
// The box's node carries a capsule mover and sits as a child of its sector's node.
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/core/GameEvent.h"

#include <array>

namespace gr {

class CharacterController;
class CharacterControll;
class Collider;

class SlicingLootBox : public Component {
public:
    Vector2Int _rangeDistanceWall{5, 6};
    Ref<Node> _defaultObject;
    Ref<Node> _destroyObject;
    Ref<VoidEvent> _eventViewOpen;
    float _delayShowView = 2;
    float _speedMove = 7;
    int _sawLayer = 0;
    Ref<Node> _effectRun;
    Ref<VoidEvent> _explosionEvent;

    Node* EffectRun() const { return _effectRun.Get(); }
    bool IsMove() const { return _isMove; }
    bool IsUnlockSector() const { return _isUnlockSector; }
    bool IsLegacySector() const { return _isLegacySector; }
    bool IsBursting() const { return _bursting; }
    float SpeedMove() const { return _speedMove; }

    // May the box be cut now.
    virtual bool IsAccessDestroy() const = 0;
    // Unlocks the box the first time its sector is the current one; afterwards tells whether
    // the sector was left behind.
    void UpdateUnlockSector();

    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;

protected:
    // The kind's last timed step before the box is removed.
    virtual Routine DestroyOverlap() = 0;
    // The kind's movement when the box is not returning home.
    virtual void Move() = 0;

    // Casts forward, right and left with a probe length drawn in the wall range; on a hit
    // (and no turn running) starts a turn of 70..99 degrees.
    void WallProbe();
    void RunForward();
    // A wall within `length`, or the probe's end beyond the edge of the box's field.
    bool Probe(const Vector3& direction, float length);
    // Outside the grass of the box's field (false while the field is unknown).
    bool OutsideField(const Vector3& p);
    Vector3 HomeCentre();
    bool IsBusyRotation() const { return _isBusyRotationLoop; }

    Ref<CharacterController> _characterController;
    Ref<CharacterControll> _character;
    bool _isMove = false;

private:
    void CheckCut();
    Routine Burst();
    Routine TurnBy(float degrees);
    Routine TurnHome();

    std::array<Collider*, 1> _colliderSawFind{};
    bool _isUnlockSector = false;
    bool _isLegacySector = false;
    bool _bursting = false;
    bool _isBusyRotationLoop = false;
    bool _hasField = false;
    Vector2 _fieldMin{0}, _fieldMax{0};
};

class SlicingLootBoxMoney : public SlicingLootBox {
public:
    bool IsAccessDestroy() const override { return true; }
    void OnEnable() override;

protected:
    Routine DestroyOverlap() override;
    void Move() override;
};

class SlicingLootBoxStar : public SlicingLootBox {
public:
    Vector3 _flyPos{0, 2.4f, 0};
    float _flyHeightDestroy = 0.6f;
    float _flyDuration = 4;
    float _durationDelayFly = 2;

    // The intact model is off the ground.
    bool IsFly() const;
    bool IsAccessDestroy() const override;
    void OnEnable() override;

protected:
    Routine DestroyOverlap() override;
    void Move() override;

private:
    Routine Fly();
    Routine DelayFly();

    bool _delayFly = false;
    bool _isBusyFlyLoop = false;
};

// Animation-state behaviours that keep a box's "Run" and "Fly" parameters in step. Each finds
// the box among the animated node's parents when its state is entered.
class SMLootBoxBase : public StateMachineBehaviour {
public:
    void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layer) override;

protected:
    Ref<SlicingLootBox> _lootBox;
};

class SMLootBoxIdle : public SMLootBoxBase {
public:
    void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state, int layer) override;
};

class SMLootBoxRun : public SMLootBoxBase {
public:
    void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layer) override;
    void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state, int layer) override;
    void OnStateExit(Animator& animator, const AnimatorStateInfo& state, int layer) override;
};

class SMLootBoxFly : public SMLootBoxBase {
public:
    void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state, int layer) override;
};

}  // namespace gr
