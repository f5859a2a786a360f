/*
 * Runs the garage truck as a chain of routines: a drive out of the garage, a wait, a drive to the
 * road, then drives along it to each new field. One drive runs at a time. Its handle is in _drive,
 * which each new drive stops first and each finished drive clears. The flags _toRoad and onRoad
 * move the truck forward through these stages, and ownership is kept in the LevelManager, where
 * the spawn handlers at the end read it too.
 */
#include "game/vehicles/Truck.h"

#include "engine/anim/Animator.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "game/core/Layers.h"
#include "game/core/LevelManager.h"
#include "game/grass/CutInteruction.h"
#include "game/player/CharacterControll.h"
#include "game/player/CheracterDetector.h"
#include "game/vehicles/TruckHandler.h"

#include <array>

namespace gr {
namespace {
// Null while the level manager is shutting down, so each caller checks the result before using it.
LevelManager* Manager() { return LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance(); }
bool OwnsTruck() {
    LevelManager* m = Manager();
    return m && m->IsOwnsTruck;
}
}  // namespace

void Truck::Awake() {
    if (!trigger) trigger = Ref<Collider>(GetComponentInChildren<Collider>(true));
    if (!detector) detector = Ref<CheracterDetector>(GetComponentInChildren<CheracterDetector>(true));
    if (!anim) anim = Ref<Animator>(GetComponentInChildren<Animator>(true));
}

void Truck::Start() {
    StopAllDust();
    // The trigger stays off until the truck has come to rest outside the garage, where Stop
    // enables it.
    if (Collider* c = trigger.Get()) c->SetEnabled(false);
    if (Node* m = medal.Get()) m->SetActive(false);
    if (!OwnsTruck()) {
        if (Node* n = inventoryTrigger.Get()) n->SetActive(false);
    } else {
        // A truck already owned at start skips the garage stages: with onRoad set, MoveFromGarage
        // and DriveToRoad return at once.
        onRoad = true;
        if (CheracterDetector* d = detector.Get()) d->SetEnabled(false);
    }
}

void Truck::PlayClouds(std::vector<Ref<ParticleSystem>>& clouds, bool on) {
    for (auto& c : clouds)
        if (ParticleSystem* p = c.Get()) {
            if (on) p->Play();
            else p->Stop();
        }
}

void Truck::StopAllDust() {
    DisableFrontCloud();
    DisableBackCloud();
}

void Truck::SetWheels(float speed) { WheelRotateHandler::SetSpeed(wheels, speed); }

void Truck::Forward(float speed, float dt) {
    _currentSpeed = speed;
    SetWheels(speed);
    node().SetPosition(node().Position() + node().Forward() * (speed * dt));
    if (!onRoad) KnockFences();
}

// Knocks the uncut fences that overlap the body box at its present pose. A box with no width or
// length turns this off. The centre is turned with the truck, as it is given in the truck's own
// space.
void Truck::KnockFences() {
    if (bodyHalfExtents.x <= 0 || bodyHalfExtents.z <= 0) return;
    const Quaternion turn = node().Rotation();
    // Fence segments have two colliders each, and crates and carrots share their layer.
    std::array<Collider*, 64> hits{};
    const int n = Physics::OverlapBoxNonAlloc(node().Position() + turn * bodyCenter, bodyHalfExtents, hits, turn, Layers::Mask(Layers::kProps),
                                              QueryTriggerInteraction::Collide);
    for (int i = 0; i < n; ++i) {
        auto* fence = hits[i]->GetComponentInParent<CutInteruction>();
        if (fence && fence->Type == CutType::Fence && !fence->IsCut()) fence->Knock(node().Forward());
    }
}

void Truck::MoveFromGarage() {
    if (onRoad || _toRoad) return;
    StopAllDust();
    StopRoutine(_drive);
    _drive = StartRoutine(FromGarage());
}

Routine Truck::FromGarage() {
    co_await Seconds(kGarageDelay);
    EnableFrontCloud();
    EnableBackCloud();
    // The way out is toward smaller z, and the loop ends only when z gets down to the target. With
    // the default distances, a truck starting at z 0 begins to stop at -10.
    const float target = node().Position().z - (distanceFromGarage + stopDistance);
    for (float t = 0; node().Position().z > target;) {
        const float dt = Time::DeltaTime();
        Forward(Math::Lerp(0.0f, _initialSpeed, t), dt);
        t += dt;
        co_await NextFrame();
    }
    co_await Stop(Ending::Garage);
}

// The stop event goes out first, while the truck still rolls. From speed 10 it is down to 5 after
// a quarter of a second and coasts roughly 2.5 units in all, so it rests past the point where the
// drive ended.
Routine Truck::Stop(Ending ending) {
    if (VoidEvent* e = _onTruckStoped.Get()) e->Raise();
    // Eased down from the speed it has: at the end of a full drive that is the cruising speed,
    // and a drive that began at its stop does not jump forward.
    const float from = _currentSpeed;
    for (float e = 0; e < kStopSeconds;) {
        co_await NextFrame();
        const float dt = Time::DeltaTime();
        e += dt;
        Forward(Math::Lerp(from, 0.0f, Math::SmoothStep01(e / kStopSeconds)), dt);
    }
    _currentSpeed = 0;
    SetWheels(0);
    StopAllDust();
    _drive = RoutineHandle();
    if (ending == Ending::Garage) {
        _waiting = true;
        if (Collider* c = trigger.Get()) c->SetEnabled(true);
        if (Node* m = medal.Get()) m->SetActive(true);
    } else if (Node* n = inventoryTrigger.Get()) {
        n->SetActive(true);
    }
}

void Truck::DriveToRoad() {
    if (onRoad || _toRoad) return;
    _toRoad = true;
    _waiting = false;
    // Ends a garage drive still under way, which would otherwise bring back the medal and the
    // waiting state.
    StopRoutine(_drive);
    // Held for the whole drive and released in OnDriveToRoad.
    if (LevelManager* m = Manager()) m->IsTrafficBusy = true;
    if (Node* n = inventoryTrigger.Get()) n->SetActive(false);
    if (Node* m = medal.Get()) m->SetActive(false);
    if (Animator* a = anim.Get()) a->SetTrigger("ToRoad");
    _drive = StartRoutine(ToRoad());
}

Routine Truck::ToRoad() {
    EnableFrontCloud();
    EnableBackCloud();
    const Vector3 from = node().Position();
    const Vector3 to(from.x + toRoadShiftX, from.y, toRoadZ);
    const Quaternion q0 = node().Rotation();
    // Facing along the road (+x) at the end.
    const Quaternion q1 = Math::AngleAxis(90, Math::kUp);
    Vector3 last = from;
    for (float t = 0; t < toRoadSeconds;) {
        co_await NextFrame();
        const float dt = Time::DeltaTime();
        t += dt;
        const float s = Math::SmoothStep01(t / toRoadSeconds);
        // Straight out first, across to the road's lane while turning in the second half.
        Vector3 p(Math::Lerp(from.x, to.x, Math::SmoothStep01(2 * s - 1)), from.y, Math::Lerp(from.z, to.z, s));
        node().SetPosition(p);
        node().SetRotation(Math::Nlerp(q0, q1, Math::SmoothStep01(2 * s - 1)));
        // Called here because this drive sets the position itself and does not go through Forward.
        KnockFences();
        // The wheels follow the distance really covered this frame; a frame of zero length would
        // divide by zero.
        const float speed = dt > 0 ? Math::Magnitude(p - last) / dt : 0;
        last = p;
        _currentSpeed = speed;
        SetWheels(speed);
    }
    // Sets the exact end pose, whatever the last frame's step was.
    node().SetPosition(to);
    node().SetRotation(q1);
    // Cleared before OnDriveToRoad, which may start the next drive and store its handle here.
    _drive = RoutineHandle();
    OnDriveToRoad();
}

void Truck::SetEvailable() {
    if (LevelManager* m = Manager()) {
        m->IsOwnsTruck = true;
        m->AutoSave();
    }
}

void Truck::OnDriveToRoad() {
    if (onRoad) return;
    StopAllDust();
    _currentSpeed = 0;
    SetWheels(0);
    LevelManager* m = Manager();
    CharacterControll* character = m ? m->Character.Get() : nullptr;
    // A character already this near counts as served, so Update does not shift the truck to him as
    // soon as it arrives.
    if (character && character->node().Position().z < besideCharacterZ) isShown = true;
    onRoad = true;
    _toRoad = false;
    // Ownership comes before the event and the postponed move, since MoveTruck only drives an
    // owned truck.
    SetEvailable();
    if (m) m->IsTrafficBusy = false;
    if (Node* n = inventoryTrigger.Get()) n->SetActive(true);
    if (VoidEvent* e = onDriveToRoad.Get()) e->Raise();
    // What answered may have taken this truck away (another truck takes over on the road).
    if (IsDying() || !node().ActiveInHierarchy()) return;
    if (needToMove) {
        needToMove = false;
        MoveTruck();
    }
}

void Truck::MoveTruck() {
    StopAllDust();
    if (!OwnsTruck()) {
        // Not the player's yet: it drives once it is on the road.
        needToMove = true;
        return;
    }
    if (Node* n = inventoryTrigger.Get()) n->SetActive(false);
    StopRoutine(_drive);
    _drive = StartRoutine(AlongRoad());
}

// The sector is looked up every frame, so the goal follows a change of sector. Its first child
// marks the end: with that at x 100, the truck begins to stop at x 90. With no sector or no marker
// it goes straight to the stop, which also shows the inventory trigger again.
Routine Truck::AlongRoad() {
    co_await Seconds(kRoadDelay);
    EnableFrontCloud();
    EnableBackCloud();
    float t = 0;
    for (;;) {
        LevelManager* m = Manager();
        Node* sector = m ? m->CurrentSector() : nullptr;
        Node* end = sector && sector->ChildCount() > 0 ? sector->Child(0) : nullptr;
        if (!end || node().Position().x - end->Position().x >= -kStopBehind) break;
        const float dt = Time::DeltaTime();
        Forward(Math::Lerp(0.0f, _initialSpeed, t), dt);
        t += dt;
        co_await NextFrame();
    }
    co_await Stop(Ending::Road);
}

// Moves the truck to the character's x once each time he comes under besideCharacterZ. With the
// default 10, going from z 12 to 9 shifts it, staying at 8 does nothing more, and going back to 10
// or beyond arms it again.
void Truck::Update() {
    if (!onRoad) return;
    LevelManager* m = Manager();
    CharacterControll* character = m ? m->Character.Get() : nullptr;
    if (!character) return;
    const Vector3 c = character->node().Position();
    if (c.z < besideCharacterZ) {
        if (!isShown) {
            Vector3 p = node().Position();
            p.x = c.x;
            node().SetPosition(p);
            isShown = true;
        }
    } else {
        isShown = false;
    }
}

// --- placing an owned truck at start -----------------------------------------------------------

void TruckSpawnHandler::Start() {
    if (OwnsTruck())
        if (Template* t = truckPrefab.Get()) {
            Node* spawned = GetWorld().Instantiate(*t, node().Position(), node().Rotation());
            _spawned = Ref<Node>(spawned);
            if (Truck* truck = spawned ? spawned->GetComponent<Truck>() : nullptr) truck->MoveTruck();
            if (Collider* c = GetComponent<Collider>()) GetWorld().Destroy(c);
        }
    // The placeholder goes whether or not a truck was placed.
    GetWorld().Destroy(&node());
}

void TruckHandlerOld::Start() {
    if (!OwnsTruck())
        if (Node* v = truckView.Get()) v->SetActive(false);
}

// Takes x and z from the point but keeps the model's own height.
void TruckHandlerOld::Replace(const Vector3& p) {
    Node* v = truckView.Get();
    if (!v) return;
    v->SetPosition(Vector3(p.x, v->Position().y, p.z));
    v->SetEulerAngles(onRaplaceRotation);
    v->SetActive(true);
}

}  // namespace gr
