/*
 * Moves the player character from a direction vector that fades by itself: input code writes
 * TargetDirection, and each Update turns the node toward it, steps along the node's own forward
 * and then shrinks the vector. Start hangs the outfit and saw holders on the same node and keeps
 * the references that later methods read. Mounting swaps the whole set of movement parameters and
 * toggles the saw and mount nodes, so Update just reads whichever set is current.
 */
#include "game/player/CharacterControll.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/RunReport.h"
#include "engine/physics/CharacterController.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "game/core/LevelManager.h"
#include "game/inventory/CharacterInventory.h"
#include "game/player/Saw.h"
#include "game/player/SawInventory.h"
#include "game/vehicles/BusShop.h"

#include <cstdio>
#include <string>

namespace gr {

CharacterControll::CharacterControll() : _speedID(Animator::StringToHash("Speed")) {}

CharacterControll* CharacterControll::Player() {
    World* world = World::Current();
    if (!world) return nullptr;
    // Found, never created: asking for the player must not start a run.
    if (auto* lm = world->FindObjectOfType<LevelManager>())
        if (CharacterControll* c = lm->Character.Get()) return c;
    // Also reached when a level manager exists but its Character is still unset.
    return world->FindObjectOfType<CharacterControll>();
}

gr::SawInventory* CharacterControll::SawInventory() const { return _sawInventory.Get(); }

void CharacterControll::Start() {
    auto* outfits = node().AddComponent<CharacterInventory>();
    outfits->Load();
    Inventory = Ref<CharacterInventory>(outfits);
    // The shop sells outfits unless a van selling saws says otherwise.
    BusShop::CurrentInventory = Ref<ItemInventory>(outfits);
    auto* saws = node().AddComponent<gr::SawInventory>();
    saws->Load();
    _sawInventory = Ref<gr::SawInventory>(saws);
    _animator = Ref<Animator>(GetComponent<Animator>());
    _controller = Ref<CharacterController>(GetComponent<CharacterController>());
    // Dismounting restores this copy, so parameters set after Start last only until the next
    // dismount.
    _defaultMovementParams = _movementParams;
    _startPosition = node().Position();
    TargetDirection = Vector3(0);
    // The run's summary tells where the character ended up: the same input gives the same place.
    RunReport::AddSummaryField("player", []() -> std::string {
        const CharacterControll* c = Player();
        if (!c) return "-";
        const Vector3 p = c->node().Position();
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.2f,%.2f", static_cast<double>(p.x), static_cast<double>(p.z));
        return buf;
    });
}

void CharacterControll::PutBackOnTheRoad() {
    const Vector3 fell = node().Position();
    // The start position serves only when no level manager or current sector is found.
    Vector3 to = _startPosition;
    if (auto* lm = GetWorld().FindObjectOfType<LevelManager>())
        if (Node* sector = lm->CurrentSector()) to = sector->Position() + Vector3(kRoadEntryOffset, 0, 0);
    to.y = 0;
    node().SetPosition(to);
    TargetDirection = Vector3(0);
    Log::Warning("character fell out of the world at ({:.1f}, {:.1f}, {:.1f}); put back on the road at ({:.1f}, 0, {:.1f})", fell.x, fell.y,
                 fell.z, to.x, to.z);
}

void CharacterControll::Update() {
    if (node().Position().y < kFallLimit) PutBackOnTheRoad();
    const float dt = Time::DeltaTime();
    // Taken before the decay below, so Speed() reports the length this frame's step used.
    _speed = Math::Magnitude(TargetDirection);
    const float rotationRate = IsMowing ? _movementParams.MowingRotationSpeed : _movementParams.NormalRotationSpeed;
    const float speedFactor = IsMowing ? _movementParams.MowingSpeedFactor : _movementParams.NormalSpeedFactor;

    // A direction decayed for a long time is tiny but not zero; it has no usable heading.
    if (!Math::IsNearlyZero(TargetDirection)) {
        const Quaternion current = node().Rotation();
        const Quaternion wanted = Math::LookRotation(TargetDirection, Math::kUp, current);
        node().SetRotation(Math::Nlerp(current, wanted, rotationRate * dt));
        // The step follows the facing, not TargetDirection, so a sharp change of direction is
        // walked as a curve. With length 1, factor 7 and a 0.02 s frame the step is 0.14 units.
        const Vector3 delta = node().Forward() * _speed * speedFactor * dt;
        if (CharacterController* mover = _controller.Get(); mover && mover->IsActiveAndEnabled()) mover->Move(delta);
        else node().SetPosition(node().Position() + delta);
    }

    // At rate 1 a 0.02 s frame removes 2% of the vector. The clamp keeps a long frame from
    // overshooting zero and reversing the direction.
    TargetDirection += (Vector3(0) - TargetDirection) * Math::Clamp01(dt * _stopAcceleration);

    if (Animator* a = _animator.Get()) a->SetFloat(_speedID, IsMount ? 0.0f : _speed);

    // Height gained or lost in the step is dropped, so each Update ends with the character at y 0.
    Vector3 p = node().Position();
    if (p.y != 0.0f) {
        p.y = 0.0f;
        node().SetPosition(p);
    }
}

void CharacterControll::OnMountGrassCutter(bool value) {
    gr::SawInventory* saws = _sawInventory.Get();
    Node* sawInstance = saws ? saws->ItemInstance() : nullptr;
    if (value) {
        IsMount = true;
        if (sawInstance) sawInstance->SetActive(false);
        if (Node* mount = _grassCuterMount.Get()) mount->SetActive(true);
        // Mowing and normal values are equal here, so IsMowing makes no difference while riding.
        _movementParams = {kMountRotationSpeed, kMountRotationSpeed, kMountSpeed, kMountSpeed};
    } else {
        IsMount = false;
        // The saw is set to its largest scale before it is shown again, whatever its scale was
        // when the ride began.
        if (Saw* saw = saws ? saws->SawComponent() : nullptr) saw->SetScaleValue(Saw::kMaxScaleValue);
        if (sawInstance) sawInstance->SetActive(true);
        if (Node* mount = _grassCuterMount.Get()) mount->SetActive(false);
        _movementParams = _defaultMovementParams;
    }
}

void CharacterControll::OnSawShrink() {
    if (gr::SawInventory* saws = _sawInventory.Get())
        if (Saw* saw = saws->SawComponent()) saw->SawShrink();
}

}  // namespace gr
