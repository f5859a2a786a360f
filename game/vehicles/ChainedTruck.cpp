/*
 * Counts broken chains down and, at the last one, hands the truck over and drives it onto the
 * road. OnChaineBroken records ownership and saves before DriveToRoad starts; OnDriveToRoad then
 * switches on the follow script and the real collider. Enabling a truck that is not yet freed
 * marks traffic as busy, and OnDriveToRoad clears that mark.
 */
#include "game/vehicles/ChainedTruck.h"

#include "engine/anim/Animator.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "game/core/LevelManager.h"
#include "game/player/ChainCutting.h"
#include "game/vehicles/TruckFollowCharacter.h"

namespace gr {

// The first enabling leaves the placing to Start; later ones do it themselves, one frame on.
void ChainedTruck::OnEnable() {
    if (!_freed)
        if (LevelManager* m = LevelManager::Instance()) m->IsTrafficBusy = true;
    // Shown again after it was left behind: placed anew once the field chain has moved on.
    if (HasStarted() && !_freed) StartRoutine(PlaceNextFrame());
}

Routine ChainedTruck::PlaceNextFrame() {
    co_await NextFrame();
    Place();
}

void ChainedTruck::Start() {
    if (Node* n = _inventoryTrigger.Get()) n->SetActive(false);
    if (TruckFollowCharacter* f = _followScript.Get()) {
        f->IsActive = false;
        f->SetEnabled(false);
    }
    if (Collider* c = _collider.Get()) c->SetEnabled(false);
    if (Collider* c = _fakeCollider.Get()) c->SetEnabled(false);
    Place();
}

// Moves the parent, not the truck, so the truck keeps its local offset. Without a manager, parent,
// next sector or sector child nothing moves.
void ChainedTruck::Place() {
    LevelManager* m = LevelManager::Instance();
    Node* sector = m ? m->NextSector() : nullptr;
    Node* parent = node().Parent();
    if (sector && parent && sector->ChildCount() > 0) parent->SetPosition(sector->Child(0)->Position());
}

void ChainedTruck::OnChaineBroken() {
    if (_freed) return;
    // Calls one to five only count down; the sixth goes on, and _freed turns away calls after it.
    if (--_chainsCount > 0) return;
    _freed = true;
    if (Animator* a = _animator.Get()) a->SetTrigger("ToRoad");
    if (ChainCutting* chain = _chain.Get()) chain->BrokeChain();
    if (LevelManager* m = LevelManager::Instance()) {
        m->IsOwnsTruck = true;
        m->AutoSave();
    }
    if (VoidEvent* e = _truckReceived.Get()) e->Raise();
    if (Collider* c = _fakeCollider.Get()) c->SetEnabled(true);
    StartRoutine(DriveToRoad());
}

Routine ChainedTruck::DriveToRoad() {
    EnableFrontCloud();
    EnableBackCloud();
    const Vector3 from = node().LocalPosition();
    const Vector3 to = from + _toRoad;
    TruckFollowCharacter* drive = _followScript.Get();
    Vector3 last = from;
    for (float t = 0; t < _toRoadSeconds;) {
        co_await NextFrame();
        const float dt = Time::DeltaTime();
        t += dt;
        const Vector3 p = Math::Lerp(from, to, Math::SmoothStep01(t / _toRoadSeconds));
        node().SetLocalPosition(p);
        // Wheel speed is the distance covered this frame over its time, so the wheels follow the
        // easing. A frame of no time is skipped, as it would divide by zero.
        if (drive && dt > 0) drive->SetWheelSpeed(Math::Magnitude(p - last) / dt);
        last = p;
    }
    if (drive) drive->SetWheelSpeed(0);
    OnDriveToRoad();
}

void ChainedTruck::OnDriveToRoad() {
    if (_onRoad) return;
    _onRoad = true;
    if (LevelManager* m = LevelManager::Instance()) m->IsTrafficBusy = false;
    if (TruckFollowCharacter* f = _followScript.Get()) {
        f->IsActive = true;
        f->SetEnabled(true);
    }
    if (Node* n = _inventoryTrigger.Get()) n->SetActive(true);
    for (auto& cloud : _wheelClouds)
        if (ParticleSystem* p = cloud.Get()) p->emission.rateOverDistance = 0;
    if (Collider* c = _collider.Get()) c->SetEnabled(true);
    if (Collider* c = _fakeCollider.Get()) c->SetEnabled(false);
}

void ChainedTruck::SetDust(int a, int b, float rate) {
    // Indices past the end of the list are skipped, so a truck may have fewer than eight clouds.
    for (int i : {a, b})
        if (i < static_cast<int>(_wheelClouds.size()))
            if (ParticleSystem* p = _wheelClouds[i].Get()) p->emission.rateOverDistance = rate;
}

}  // namespace gr
