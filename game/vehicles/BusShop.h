#pragma once
// The shop van. On every fifth level it drives in along its forward axis, brakes with a pitch
// and parks 4 units short of its destination; on multiples of 10 it sells outfits, on the other
// multiples of 5 saws. It carries one shop body per kind (BusShopAnimHandler: door and lights),
// of which only the active one shows. The trade dialogue sells from CurrentInventory.
//   BusShopView       forwards door commands to the active shop body;
//   SellerMovement    walks the seller out of the van and turns it toward the road;
//   SellerAnimHandler the seller's poses ("Idle", "Walk", "CallToVan");
//   ShopTrigger       reports the player in range of the van.
#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventListener.h"

#include <string>
#include <vector>

namespace gr {

class Collider;
class ItemInventory;

class BusShopAnimHandler : public Component {
public:
    static constexpr float kDoorTime = 0.5f;
    Ref<VoidEvent> onDoorOpened, onDoorClosed, _ligtOn, _lightOff;
    Ref<Node> _door;    // slides back along the van's side when open
    Ref<Node> _lights;  // shown while the shop is open

    void OpenDoor();
    void CloseDoor();
    void ResetAnim();
    // The ends of the door's moves.
    void OnDoorOpened();
    void OnDoorClosed();
    bool IsOpen() const { return _open; }

private:
    Routine MoveDoor(float to, bool opening);
    bool _open = false;
    bool _captured = false;
    Vector3 _closed{0};
    RoutineHandle _move;
};

class BusShopView : public Component {
public:
    Ref<BusShopAnimHandler> _animHandler;
    void ChangeSaleShop(Node* shop);
    void OpenDoor();
    void CloseDoor();
    void ResetAnim();
    void OnDoorOpened();
    void OnDoorClosed();
};

class BusShop : public Component {
public:
    static Ref<ItemInventory> CurrentInventory;
    static constexpr float kApproach = 50.0f;
    static constexpr float kStopShort = 4.0f;
    static constexpr float kBrakeTime = 0.7f;
    static constexpr float kDriveAwayTime = 10.0f;

    std::vector<Ref<BusShopAnimHandler>> _minivenShop;  // 0 outfits, 1 saws
    Ref<Node> truckView;
    std::vector<Ref<Node>> wheelClouds;
    float _initialSpeed = 10;
    Curve inertiaAngleCurve;
    VoidResponse onDrive, onDriveToPositionEnd;
    ResponseList<Node*> _changeSaleShop;
    Vector3 destination{0};
    // Where the van was when it began to brake (4 short of the destination).
    Vector3 BrakingStarted{0};
    float initHeight = 0;
    std::vector<Ref<Node>> _wheels;  // spun by the speed about their own x axis
    float _wheelRadius = 0.45f;

    // The kind of shop a level gets: 0 outfits (multiples of 10), 1 saws (other multiples of 5),
    // -1 none.
    static int ShopKind(int level);
    float CurrentSpeed() const { return _currentSpeed; }
    bool IsDriving() const { return _driving; }
    int ActiveKind() const { return _kind; }

    void Replace(const Vector3& position);
    // Does nothing on a level without a shop.
    void DriveToPosition();
    void DriveToPosition(int level);
    void StartDrive();

    void Start() override;
    void Update() override;

private:
    Routine DriveIn();
    Routine DriveAway();
    Routine DustOff();
    void SetDust(bool on);

    float _currentSpeed = 0;
    bool _driving = false;
    int _kind = -1;
    RoutineHandle _drive;
};

class SellerAnimHandler : public Component {
public:
    // A pose by name: "Idle", "Walk" or "CallToVan" (a wave of the arm toward the van).
    Ref<Node> _arm;
    void Idle() { Set("Idle"); }
    void Walk() { Set("Walk"); }
    void CallToVan() { Set("CallToVan"); }
    const std::string& State() const { return _state; }
    void Update() override;

private:
    void Set(const std::string& s) { _state = s; }
    std::string _state = "Idle";
    float _t = 0;
};

class SellerMovement : public Component {
public:
    float localWalkDistance = 0;
    float speed = 2;
    float rotateAngle = 90;
    float rotateSpeed = 180;
    VoidResponse onWalkEnd;

    void WalkToDestination();
    void ResetPlacement();
    void Awake() override;

private:
    Routine Walk();
    Vector3 initLocalPos{0};
    Quaternion initRotation{1, 0, 0, 0};
};

class ShopTrigger : public Component {
public:
    Ref<VoidEvent> onPlayerInShopRange;
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace gr
