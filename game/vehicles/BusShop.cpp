/*
 * Brings the shop van in, parks it and sends it off again, with the shop body, door and seller as
 * separate components around it. DriveToPosition picks the kind of shop, publishes its inventory,
 * shows the matching body and starts the drive in; StartDrive later starts the drive away. Replace
 * has to set the destination first, because the drive in places the van relative to it. The drives
 * share one routine handle, so a new one ends the other, and they share _currentSpeed, from which
 * Update turns the wheels.
 */
#include "game/vehicles/BusShop.h"

#include "engine/core/RunReport.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "game/core/LevelManager.h"
#include "game/inventory/CharacterInventory.h"
#include "game/inventory/ItemInventory.h"
#include "game/player/CharacterControll.h"
#include "game/player/SawInventory.h"

#include <algorithm>
#include <cmath>

namespace gr {

// One value for all vans: it is set as a drive in begins and stays set after the van has left.
Ref<ItemInventory> BusShop::CurrentInventory;

// --- shop body -------------------------------------------------------------------------------

void BusShopAnimHandler::OpenDoor() {
    // A running move is stopped first, otherwise two routines would set the door's position in the
    // same frames.
    StopRoutine(_move);
    _move = StartRoutine(MoveDoor(1.0f, true));
    if (VoidEvent* e = _ligtOn.Get()) e->Raise();
    if (Node* l = _lights.Get()) l->SetActive(true);
}

void BusShopAnimHandler::CloseDoor() {
    StopRoutine(_move);
    _move = StartRoutine(MoveDoor(0.0f, false));
    if (VoidEvent* e = _lightOff.Get()) e->Raise();
    if (Node* l = _lights.Get()) l->SetActive(false);
}

void BusShopAnimHandler::ResetAnim() {
    StopRoutine(_move);
    // Raises no channel. The door is put back only if a move has recorded its closed position;
    // before that _closed is still zero and would drag the door to its parent's origin.
    _open = false;
    if (Node* d = _door.Get(); d && _captured) d->SetLocalPosition(_closed);
    if (Node* l = _lights.Get()) l->SetActive(false);
}

Routine BusShopAnimHandler::MoveDoor(float to, bool opening) {
    Node* door = _door.Get();
    // Recorded on the first move only, since a later one may begin with the door open or half way.
    if (door && !_captured) {
        _captured = true;
        _closed = door->LocalPosition();
    }
    if (door) {
        // The sliding door moves back along the van by its own length.
        const Vector3 open = _closed + Vector3(0, 0, -1.3f);
        // Starts from where the door is now, so a reversed move does not jump. It still takes the
        // whole kDoorTime, however short the way left.
        const Vector3 from = door->LocalPosition();
        const Vector3 target = Math::LerpUnclamped(_closed, open, to);
        for (float t = 0; t < kDoorTime; t += Time::DeltaTime()) {
            // The door is looked up again after each wait, because its node may have gone in the
            // meantime.
            if (!(door = _door.Get())) break;
            door->SetLocalPosition(Math::LerpUnclamped(from, target, Math::SmoothStep01(t / kDoorTime)));
            co_await NextFrame();
        }
        if ((door = _door.Get())) door->SetLocalPosition(target);
    }
    // Reached without a door too, so those who wait for the opened or closed channel still hear
    // from it.
    if (opening) OnDoorOpened();
    else OnDoorClosed();
}

void BusShopAnimHandler::OnDoorOpened() {
    _open = true;
    if (VoidEvent* e = onDoorOpened.Get()) e->Raise();
}

void BusShopAnimHandler::OnDoorClosed() {
    _open = false;
    if (VoidEvent* e = onDoorClosed.Get()) e->Raise();
}

// A null shop, or one without the handler, clears the reference, and the forwarding calls below
// then do nothing.
void BusShopView::ChangeSaleShop(Node* shop) { _animHandler = Ref<BusShopAnimHandler>(shop ? shop->GetComponent<BusShopAnimHandler>() : nullptr); }
void BusShopView::OpenDoor() {
    if (auto* a = _animHandler.Get()) a->OpenDoor();
}
void BusShopView::CloseDoor() {
    if (auto* a = _animHandler.Get()) a->CloseDoor();
}
void BusShopView::ResetAnim() {
    if (auto* a = _animHandler.Get()) a->ResetAnim();
}
void BusShopView::OnDoorOpened() {
    if (auto* a = _animHandler.Get()) a->OnDoorOpened();
}
void BusShopView::OnDoorClosed() {
    if (auto* a = _animHandler.Get()) a->OnDoorClosed();
}

// --- the van ---------------------------------------------------------------------------------

int BusShop::ShopKind(int level) {
    // Tens are tested first because they are multiples of 5 as well: 20 gives 0, 15 gives 1, 12
    // gives -1.
    if (level % 10 == 0) return 0;
    if (level % 5 == 0) return 1;
    return -1;
}

void BusShop::Start() {
    // A drive that is already under way keeps its view visible.
    if (Node* v = truckView.Get(); v && !_driving) v->SetActive(false);
}

void BusShop::Replace(const Vector3& position) {
    Vector3 p = node().Position();
    // Only the height changes now; the van goes to its starting point when the drive in begins.
    p.y = initHeight;
    node().SetPosition(p);
    destination = position;
}

void BusShop::DriveToPosition() {
    LevelManager* m = LevelManager::IsShuttingDown() ? nullptr : GetWorld().FindObjectOfType<LevelManager>(true);
    if (m) DriveToPosition(m->Level());
}

void BusShop::DriveToPosition(int level) {
    const int kind = ShopKind(level);
    if (kind < 0) return;
    CharacterControll* c = CharacterControll::Player();
    // Without a player the inventory becomes null rather than keeping the one from the last visit.
    if (kind == 0) CurrentInventory = Ref<ItemInventory>(c ? c->Inventory.Get() : nullptr);
    else CurrentInventory = Ref<ItemInventory>(c ? c->SawInventory() : nullptr);
    _kind = kind;
    RunReport::Increment("van_visits");
    RunReport::Progress("shop van at level " + std::to_string(level) + (kind == 0 ? " (outfits)" : " (saws)"));
    for (std::size_t i = 0; i < _minivenShop.size(); ++i)
        if (BusShopAnimHandler* body = _minivenShop[i].Get(); body && static_cast<int>(i) != kind) body->node().SetActive(false);
    // A kind that has no body in the list still lets the van drive in. Otherwise the body is shown
    // with its door reset, and its node is handed on before onDrive is invoked.
    if (kind < static_cast<int>(_minivenShop.size()))
        if (BusShopAnimHandler* body = _minivenShop[kind].Get()) {
            body->node().SetActive(true);
            body->ResetAnim();
            _changeSaleShop.Invoke(&body->node());
        }
    if (Node* v = truckView.Get()) v->SetActive(true);
    onDrive.Invoke(Void{});
    // An earlier drive away would go on moving the van and hide its view at the end.
    StopRoutine(_drive);
    _drive = StartRoutine(DriveIn());
}

void BusShop::SetDust(bool on) {
    for (auto& d : wheelClouds)
        if (Node* n = d.Get()) n->SetActive(on);
}

Routine BusShop::DriveIn() {
    _driving = true;
    // From 50 behind the destination to the point 4 short of it leaves 46 units to approach. The
    // distance is measured along world z but the steps follow the van's own forward axis, so the
    // van must face along z.
    node().SetPosition(destination - Vector3(0, 0, kApproach));
    float t = 1.5f;
    // Speeds up from 5.8 to 10 while the clock runs out, and stops 4 short of the destination.
    while (destination.z - kStopShort - node().Position().z > 0.1f) {
        const float a = Math::SmoothStep01(1.0f - Math::Clamp01(t / 1.5f) * 0.7f);
        _currentSpeed = Math::LerpUnclamped(4.0f, _initialSpeed, a);
        const float left = destination.z - kStopShort - node().Position().z;
        // Limited to the distance left, so a long frame cannot carry the van past the braking
        // point.
        const float step = std::min(_currentSpeed * Time::DeltaTime(), left);
        node().Translate(Math::kForward * step, Space::Self);
        t -= Time::DeltaTime();
        co_await NextFrame();
    }
    // Braking uses up most of the last 4 units: from speed 10 eased to 0 over 0.7 seconds, about
    // half speed on average, the van rolls some 3.5 further.
    SetDust(true);
    BrakingStarted = node().Position();
    const Quaternion rotation = node().LocalRotation();
    for (float r = kBrakeTime; r > 0; r -= Time::DeltaTime()) {
        // Runs from 1 down to 0, so the pitch curve is read from its end to its start.
        const float k = Math::Clamp01(r / kBrakeTime);
        _currentSpeed = _initialSpeed * Math::SmoothStep01(k);
        // The pitch of the last frame is taken off before moving; a step along a tilted forward
        // axis would push the van into the ground.
        node().SetLocalRotation(rotation);
        node().Translate(Math::kForward * _currentSpeed * Time::DeltaTime(), Space::Self);
        Vector3 p = node().Position();
        p.y = initHeight;
        node().SetPosition(p);
        // The van pitches forward as it stops.
        node().SetLocalRotation(Math::AngleAxis(inertiaAngleCurve.Evaluate(k), Math::kRight) * rotation);
        co_await NextFrame();
    }
    _currentSpeed = 0;
    node().SetLocalRotation(rotation);
    // Cleared before the listeners are called, so that they find the van parked.
    _driving = false;
    onDriveToPositionEnd.Invoke(Void{});
    // Runs apart from _drive, so stopping the drive does not leave the dust on.
    StartRoutine(DustOff());
}

Routine BusShop::DustOff() {
    co_await Seconds(1.0f);
    SetDust(false);
}

void BusShop::StartDrive() {
    StopRoutine(_drive);
    _drive = StartRoutine(DriveAway());
}

Routine BusShop::DriveAway() {
    co_await Seconds(0.25f);
    _driving = true;
    for (float t = 0; t < kDriveAwayTime; t += Time::DeltaTime()) {
        // Full speed is reached after 1.2 seconds and held for the rest of the ten, which takes
        // the van roughly 94 units at speed 10 before it is hidden.
        _currentSpeed = _initialSpeed * Math::SmoothStep01(t / 1.2f);
        node().Translate(Math::kForward * _currentSpeed * Time::DeltaTime(), Space::Self);
        co_await NextFrame();
    }
    _currentSpeed = 0;
    _driving = false;
    if (Node* v = truckView.Get()) v->SetActive(false);
}

void BusShop::Update() {
    // Distance over radius gives the turn in radians: speed 10 in a frame of 0.02 seconds on a
    // 0.45 wheel is 0.44, about 25 degrees. Speeds under 0.5 count as standing.
    const float degrees = _currentSpeed < 0.5f ? 0.0f : _currentSpeed * Time::DeltaTime() / _wheelRadius * Math::kRad2Deg;
    if (degrees == 0.0f) return;
    for (auto& w : _wheels)
        if (Node* n = w.Get()) n->Rotate(Math::kRight, degrees, Space::Self);
}

// --- seller ----------------------------------------------------------------------------------

void SellerAnimHandler::Update() {
    // The clock runs on through changes of pose, so a wave or swing may begin at any point of its
    // cycle.
    _t += Time::DeltaTime();
    Node* arm = _arm.Get();
    if (!arm) return;
    // The arm waves over the head while calling, swings while walking, hangs at rest.
    if (_state == "CallToVan") arm->SetLocalRotation(Math::AngleAxis(150 + 25 * std::sin(_t * 9.0f), Math::kForward));
    else if (_state == "Walk") arm->SetLocalRotation(Math::AngleAxis(30 * std::sin(_t * 8.0f), Math::kRight));
    else arm->SetLocalRotation(Math::kIdentity);
}

void SellerMovement::Awake() {
    // The place is kept relative to the parent and the rotation in world space; ResetPlacement
    // restores them the same way.
    initLocalPos = node().LocalPosition();
    initRotation = node().Rotation();
}

void SellerMovement::ResetPlacement() {
    // A walk still running would carry the seller off again from the restored place.
    StopAllRoutines();
    node().SetLocalPosition(initLocalPos);
    node().SetRotation(initRotation);
}

void SellerMovement::WalkToDestination() { StartRoutine(Walk()); }

Routine SellerMovement::Walk() {
    // The seller walks backward along its own forward axis, which must lower its local z; starting
    // at or below the limit skips this part.
    while (node().LocalPosition().z - localWalkDistance > 0.1f) {
        node().Translate(-(Math::kForward * speed * Time::DeltaTime()), Space::Self);
        co_await NextFrame();
    }
    auto yaw = [this] {
        float y = std::fmod(node().EulerAngles().y, 360.0f);
        return y < 0 ? y + 360.0f : y;
    };
    // The default 90 degrees at 180 per second take half a second, during which the seller keeps
    // walking and so follows an arc.
    const float target = yaw() + rotateAngle;
    // Yaw is read in 0..360: a target beyond 360 would never be reached, so the turn is capped.
    for (int guard = 0; yaw() < target && guard < 100000; ++guard) {
        const float before = yaw();
        node().Translate(-(Math::kForward * speed * Time::DeltaTime()), Space::Self);
        node().Rotate(Math::kUp, rotateSpeed * Time::DeltaTime(), Space::Self);
        // From 300 the target is 390: the reading climbs to nearly 360, then drops to about 0, and
        // that drop ends the turn.
        if (yaw() < before) break;  // wrapped past 360
        co_await NextFrame();
    }
    onWalkEnd.Invoke(Void{});
}

void ShopTrigger::OnTriggerEnter(Collider&) {
    // Nothing here remembers an earlier entry, so each one raises the channel again.
    if (VoidEvent* e = onPlayerInShopRange.Get()) e->Raise();
}

}  // namespace gr
