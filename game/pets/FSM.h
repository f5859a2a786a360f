#pragma once
// The pet's behaviour: a small state machine ticked once per frame by the pet before its
// animation and movement. States only set the pet's steering values (target position, target
// speed, turn signal); the pet turns those into motion. A state's Update returns the next state
// (built fresh on every transition) or nothing to stay.
#include "engine/core/Math.h"
#include "engine/scene/Node.h"

#include <memory>
#include <string>

namespace gr {

class CharacterControll;
class CharacterController;
class Pet;
class PetSettings;

// Whether a moving pet is stuck: true when it moved at most 0.1 between two checks one
// _teleportTimer apart.
class TeleportTimer {
public:
    TeleportTimer(const PetSettings& settings, const Vector3& position) : _cachedPos(position), _petSettings(&settings) {}
    bool Tick(float dt, const Vector3& position);

private:
    Vector3 _cachedPos;
    float _currentTimer = 0;
    float _posThreshold = 0.1f;
    const PetSettings* _petSettings;
};

class FSMBase {
public:
    FSMBase(Pet& pet, const PetSettings& settings, CharacterControll* player);
    virtual ~FSMBase() = default;
    virtual void Enter() = 0;
    virtual void Exit() = 0;
    virtual std::unique_ptr<FSMBase> Update(float dt) = 0;
    virtual const char* Name() const = 0;
    void Notify(const std::string& message) {
        _lastMessage = message;
        _isHaveMessage = true;
    }
    bool HasMessage() const { return _isHaveMessage; }

protected:
    // The pending message, consumed.
    bool TakeMessage(std::string& out);
    void LogEnter() const;
    void LogExit() const;
    Vector3 PetPosition() const;
    Vector3 PlayerPosition() const;
    // Turns toward `target` and keeps the signed heading error.
    void TurnToward(const Vector3& target);

    Pet* _pet;
    const PetSettings* _settings;
    CharacterControll* _player;
    bool _isHaveMessage = false;
    std::string _lastMessage;
    float _lookAngle = 0;
};

class FSM {
public:
    // Enters the initial state at once.
    explicit FSM(std::unique_ptr<FSMBase> initial);
    void Update(float dt);
    void NotifyState(const std::string& message);
    FSMBase* CurrentState() const { return _currentState.get(); }

private:
    std::unique_ptr<FSMBase> _currentState;
};

#define GR_FSM_STATE(Class, Base, Label)                                                          \
    class Class : public Base {                                                                   \
    public:                                                                                       \
        using Base::Base;                                                                         \
        void Enter() override;                                                                    \
        void Exit() override;                                                                     \
        std::unique_ptr<FSMBase> Update(float dt) override;                                       \
        const char* Name() const override { return Label; }

GR_FSM_STATE(FSMInit, FSMBase, "Init")
};

GR_FSM_STATE(FSMIdle, FSMBase, "Idle")
};

// The states that walk: each has a stuck check made when the state is built.
class FSMMoving : public FSMBase {
public:
    FSMMoving(Pet& pet, const PetSettings& settings, CharacterControll* player);

protected:
    TeleportTimer _teleportTimer;
    CharacterController* _controller = nullptr;
};

GR_FSM_STATE(FSMChaseGrass, FSMMoving, "Chase Grass")
protected:
    // Picks the patch of grass to walk to; false when none is suitable.
    virtual bool FindTarget();
    bool _isTargetFinded = false;
};

GR_FSM_STATE(FSMChaseGrassDroideka, FSMChaseGrass, "Chase Grass Droideka")
protected:
    bool FindTarget() override;
};

GR_FSM_STATE(FSMClearMode, FSMMoving, "Clear Mode")
protected:
    virtual bool FindTarget();
    bool _isTargetFinded = false;
};

GR_FSM_STATE(FSMClearModeDroideka, FSMClearMode, "Clear Mode Droideka")
protected:
    bool FindTarget() override;
};

GR_FSM_STATE(FSMChasePlayer, FSMMoving, "ChasePlayer")
};

GR_FSM_STATE(FSMChaseTruck, FSMMoving, "ChaseTruck")
private:
    Ref<Node> _truckTransform;
};

GR_FSM_STATE(FSMJumpOnTruck, FSMBase, "JumpOnTruck")
    void SetSocket(Node* socket) { _socket = Ref<Node>(socket); }

private:
    Ref<Node> _socket;
    float _duration = 0.25f;
    double _startTime = 0;
    Vector3 _cachedPos{0};
};

GR_FSM_STATE(FSMSitOnTruck, FSMBase, "SitOnTruck")
};

GR_FSM_STATE(FSMTeleportToSocket, FSMBase, "Teleport to Socket")
private:
    Ref<Node> _truckTransform;
};

GR_FSM_STATE(FSMAttack, FSMBase, "Attack")
};

#undef GR_FSM_STATE

// The grass choice of the states, on the current field's cells (exposed for tests). Candidates:
// uncut cells with at least two uncut neighbours among -1, +1, -128, +128 (outside the grid
// counts as cut). `farthest` keeps the largest squared horizontal distance from `from`, else the
// smallest; ties keep the first in scan order. -1 when none.
class FieldData;
namespace PetGrass {
// The field the pets read: the level manager's current field, or the one set for a test
// (nullptr resets).
FieldData* Field();
void SetFieldForTesting(FieldData* field);
bool IsCandidate(const FieldData& field, int index);
// In the box around `center` of half-size followRadius - 6.
int ChooseInBox(FieldData& field, const Vector3& center, float followRadius, const Vector3& from, bool farthest);
// Every row but the first and the last.
int ChooseInField(const FieldData& field, const Vector3& from);
}  // namespace PetGrass

}  // namespace gr
