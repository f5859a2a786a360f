/*
 * Drives a loot box from roaming to its burst. Update refreshes the sector flags and looks for the
 * cutter; LateUpdate then moves the box, either homewards or through the kind's own Move, which
 * combines wall probes with a straight run. Turns, hops and the burst are routines that span
 * frames and share flags with the per-frame code: one flag keeps turns from overlapping, another
 * stops movement and further cut checks once the box bursts. The animation states at the end read
 * the box and pass its movement on to the animator and the run effect.
 */
#include "game/collectables/SlicingLootBox.h"

#include "game/collectables/LootBoxIterator.h"

#include "engine/anim/Animator.h"

#include <algorithm>
#include "engine/core/Random.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "game/core/LevelManager.h"
#include "game/grass/FieldData.h"
#include "game/grass/GrassGenerator.h"
#include "game/grass/GrassMower.h"
#include "game/player/CharacterControll.h"

namespace gr {
namespace {

constexpr float kTurnSeconds = 0.5f;
// Boxes returning home vanish this close to their sector's centre.
constexpr float kHomeDistance = 4.0f;
// Wall probes start above the ground, so the ground itself is never a wall.
constexpr float kProbeHeight = 0.5f;

// Eases in and out: the input is clamped to 0..1 and the slope is zero at both ends, so 0.25 gives
// 0.15625 while 0.5 stays 0.5.
float Smooth(float t) {
    t = Math::Clamp01(t);
    return t * t * (3 - 2 * t);
}

LevelManager* Manager() {
    if (LevelManager::IsShuttingDown()) return nullptr;
    World* world = World::Current();
    return world ? world->FindObjectOfType<LevelManager>() : nullptr;
}

void Raise(const Ref<VoidEvent>& e) {
    if (VoidEvent* v = e.Get()) v->Raise();
}

}  // namespace

void SlicingLootBox::OnEnable() {
    _characterController = Ref<CharacterController>(GetComponent<CharacterController>());
    if (LevelManager* lm = Manager()) _character = lm->Character;
}

void SlicingLootBox::UpdateUnlockSector() {
    const LevelManager* lm = Manager();
    const Node* current = lm ? lm->CurrentSector() : nullptr;
    const Node* home = node().Parent();
    // Unlocking is permanent, and the left-behind flag stays false until the sector has been
    // current once. From then on the flag follows the current sector and clears again if the box's
    // sector becomes current again.
    if (!_isUnlockSector) {
        if (current && current == home) _isUnlockSector = true;
        return;
    }
    _isLegacySector = current != home;
}

void SlicingLootBox::Update() {
    UpdateUnlockSector();
    if (_isUnlockSector && IsAccessDestroy() && !_bursting) CheckCut();
}

// The sphere sits at the box's node, which stays on the ground while a star box hops, so height
// plays no part here; Update has to ask IsAccessDestroy first.
void SlicingLootBox::CheckCut() {
    const CharacterController* mover = _characterController.Get();
    const float radius = mover ? mover->Radius() : 0.5f;
    const int found = Physics::OverlapSphereNonAlloc(node().Position(), radius, _colliderSawFind, _sawLayer, QueryTriggerInteraction::Collide);
    if (found < 1 || !_colliderSawFind[0]) return;
    // Only the player's cutter opens a box: a mower under the character, not a pet's.
    Collider* hit = _colliderSawFind[0];
    _colliderSawFind[0] = nullptr;
    if (!hit->GetComponent<GrassMower>() || !hit->node().GetComponentInParent<CharacterControll>()) return;
    Raise(_explosionEvent);
    if (Node* effect = _effectRun.Get()) effect->SetActive(false);
    _bursting = true;
    StartRoutine(Burst());
    if (Node* intact = _defaultObject.Get()) intact->SetActive(false);
    if (Node* burst = _destroyObject.Get()) burst->SetActive(true);
}

// With the default delay of 2 seconds and the 2 seconds that either kind spends in DestroyOverlap,
// the node is removed about 4 seconds after the cut.
Routine SlicingLootBox::Burst() {
    co_await Seconds(_delayShowView);
    Raise(_eventViewOpen);
    co_await DestroyOverlap();
    GetWorld().Destroy(&node());
}

void SlicingLootBox::LateUpdate() {
    if (!_isMove || _bursting) return;
    if (_isLegacySector) {
        Node* home = node().Parent();
        if (!home) return;
        // A new turn starts whenever none is running, so the heading is corrected about every half
        // second while the box keeps running.
        if (!_isBusyRotationLoop) StartRoutine(TurnHome());
        RunForward();
        Vector3 d = HomeCentre() - node().Position();
        d.y = 0;
        if (Math::Magnitude(d) < kHomeDistance) GetWorld().Destroy(&node());
        return;
    }
    Move();
}

// OutsideField is called for its side effect of filling in the field bounds; its answer is
// dropped.
Vector3 SlicingLootBox::HomeCentre() {
    // The middle of the sector's grass; the sector's own position while the field is unknown.
    OutsideField(node().Position());
    if (_hasField) return Vector3((_fieldMin.x + _fieldMax.x) / 2, 0, (_fieldMin.y + _fieldMax.y) / 2);
    const Node* home = node().Parent();
    return home ? home->Position() : node().Position();
}

// The first and last grass cells are taken as opposite corners; min and max make their order
// irrelevant, and the y of the bounds holds world z. The bounds are cached on the first success.
// Until then each call looks again and answers false, so an unknown field never counts as a wall.
bool SlicingLootBox::OutsideField(const Vector3& p) {
    if (!_hasField) {
        const Node* sector = node().Parent();
        const GrassGenerator* grass = sector ? sector->GetComponentInChildren<GrassGenerator>() : nullptr;
        const FieldData* field = grass ? grass->Field.Get() : nullptr;
        if (!field || field->Params.grassPositions.empty()) return false;
        const Vector3 a = field->Params.GetPosition(0), b = field->Params.GetPosition(FieldParams::kCellCount - 1);
        _fieldMin = Vector2(std::min(a.x, b.x), std::min(a.z, b.z));
        _fieldMax = Vector2(std::max(a.x, b.x), std::max(a.z, b.z));
        _hasField = true;
    }
    return p.x < _fieldMin.x || p.x > _fieldMax.x || p.z < _fieldMin.y || p.z > _fieldMax.y;
}

bool SlicingLootBox::Probe(const Vector3& direction, float length) {
    const Vector3 origin = node().Position() + Vector3(0, kProbeHeight, 0);
    // Our sectors lie open to the road: the edge of the field's grass is a wall to a box.
    if (OutsideField(origin + direction * length)) return true;
    RaycastHit hit;
    if (!Physics::Raycast(origin, direction, hit, length, kAllLayers, QueryTriggerInteraction::Ignore)) return false;
    // The box's own body is not a wall.
    return hit.collider && &hit.collider->node() != &node() && !hit.collider->node().IsChildOf(&node());
}

void SlicingLootBox::WallProbe() {
    // A box pushed out of its field finds its way back in.
    if (!_isBusyRotationLoop && OutsideField(node().Position())) {
        StartRoutine(TurnHome());
        return;
    }
    Random& random = LootBoxRandom();
    const Vector3 f = node().Forward(), r = node().Right();
    const float lo = static_cast<float>(_rangeDistanceWall.x), hi = static_cast<float>(_rangeDistanceWall.y);
    // The probes stop at the first hit, so the number of random draws depends on the surroundings.
    // The turn angle is always positive, so these turns all go the same way round.
    const bool wall = Probe(f, random.Range(lo, hi)) || Probe(r, random.Range(lo, hi)) || Probe(-r, random.Range(lo, hi));
    if (wall && !_isBusyRotationLoop) StartRoutine(TurnBy(static_cast<float>(random.RangeInclusive(70, 99))));
}

void SlicingLootBox::RunForward() {
    const Vector3 delta = node().Forward() * _speedMove * Time::DeltaTime();
    if (CharacterController* mover = _characterController.Get(); mover && mover->IsActiveAndEnabled()) mover->Move(delta);
    else node().SetPosition(node().Position() + delta);
    Vector3 p = node().Position();
    // Any height gained or lost in the step is removed, which keeps the node on the ground plane;
    // a hop lifts only the intact model.
    if (p.y != 0.0f) {
        p.y = 0;
        node().SetPosition(p);
    }
}

// The angles are blended as plain numbers, so a turn of 80 from 350 runs up to 430 and ends facing
// 70 instead of swinging back through zero.
Routine SlicingLootBox::TurnBy(float degrees) {
    _isBusyRotationLoop = true;
    const float start = Math::EulerAngles(node().LocalRotation()).y;
    const float end = start + degrees;
    for (float t = 0; t < kTurnSeconds; t += Time::DeltaTime()) {
        node().SetLocalRotation(Math::AngleAxis(start + (end - start) * Smooth(t / kTurnSeconds), Math::kUp));
        co_await NextFrame();
    }
    node().SetLocalRotation(Math::AngleAxis(end, Math::kUp));
    _isBusyRotationLoop = false;
}

Routine SlicingLootBox::TurnHome() {
    _isBusyRotationLoop = true;
    Vector3 to = HomeCentre() - node().Position();
    to.y = 0;
    const Quaternion from = node().Rotation();
    const Quaternion target = Math::LookRotation(to, Math::kUp, from);
    for (float t = 0; t < kTurnSeconds; t += Time::DeltaTime()) {
        node().SetRotation(Math::Nlerp(from, target, Smooth(t / kTurnSeconds)));
        co_await NextFrame();
    }
    node().SetRotation(target);
    _isBusyRotationLoop = false;
}

// --- money box --------------------------------------------------------------------------------

void SlicingLootBoxMoney::OnEnable() {
    SlicingLootBox::OnEnable();
    _isMove = true;
}

void SlicingLootBoxMoney::Move() {
    WallProbe();
    RunForward();
}

Routine SlicingLootBoxMoney::DestroyOverlap() {
    co_await Seconds(1);
    if (Node* burst = _destroyObject.Get())
        for (SphereCollider* c : burst->GetComponentsInChildren<SphereCollider>(true)) c->SetEnabled(false);
    co_await Seconds(1);
}

// --- star box ---------------------------------------------------------------------------------

bool SlicingLootBoxStar::IsFly() const {
    const Node* intact = _defaultObject.Get();
    return intact && intact->LocalPosition() != Vector3(0);
}

// A box without an intact model counts as down. With the defaults the limit of 0.6 is a quarter of
// the 2.4 climb, passed about 0.65 seconds into the 2-second rise, so a hopping box can be cut
// only near the start and end of its hop.
bool SlicingLootBoxStar::IsAccessDestroy() const {
    const Node* intact = _defaultObject.Get();
    return !intact || intact->LocalPosition().y <= _flyHeightDestroy;
}

void SlicingLootBoxStar::OnEnable() {
    SlicingLootBox::OnEnable();
    _isMove = true;
    StartRoutine(DelayFly());
}

void SlicingLootBoxStar::Move() {
    // A hop needs the pause to be over, no turn running and a clear way ahead, 2 * 7 = 14 units at
    // the default speed. Otherwise the box probes for walls as it runs; during a hop it does not
    // probe at all.
    if (!_isBusyFlyLoop && !IsBusyRotation()) {
        if (_delayFly || Probe(node().Forward(), 2 * _speedMove)) WallProbe();
        else StartRoutine(Fly());
    }
    RunForward();
}

// The speed at take-off is kept in s so that landing restores it: with the defaults it eases from
// 7 to 3.5 during the 2-second rise and back to 7 during the fall.
Routine SlicingLootBoxStar::Fly() {
    _isBusyFlyLoop = true;
    const float s = _speedMove;
    const float half = _flyDuration / 2;
    auto ease = [&](Vector3 fromPos, Vector3 toPos, float fromSpeed, float toSpeed) -> Routine {
        for (float t = 0; t < half; t += Time::DeltaTime()) {
            const float k = Smooth(t / half);
            if (Node* intact = _defaultObject.Get()) intact->SetLocalPosition(fromPos + (toPos - fromPos) * k);
            _speedMove = fromSpeed + (toSpeed - fromSpeed) * k;
            co_await NextFrame();
        }
        // The exact end value matters on landing, because IsFly compares the model's position with
        // zero exactly.
        if (Node* intact = _defaultObject.Get()) intact->SetLocalPosition(toPos);
        _speedMove = toSpeed;
    };
    co_await ease(Vector3(0), _flyPos, s, s / 2);
    co_await ease(_flyPos, Vector3(0), s / 2, s);
    _isBusyFlyLoop = false;
    co_await DelayFly();
}

Routine SlicingLootBoxStar::DelayFly() {
    _delayFly = true;
    co_await Seconds(_durationDelayFly);
    _delayFly = false;
}

Routine SlicingLootBoxStar::DestroyOverlap() { co_await Seconds(2); }

// --- animation states -------------------------------------------------------------------------

void SMLootBoxBase::OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) {
    _lootBox = Ref<SlicingLootBox>(animator.node().GetComponentInParent<SlicingLootBox>());
}

void SMLootBoxIdle::OnStateUpdate(Animator& animator, const AnimatorStateInfo&, int) {
    if (SlicingLootBox* box = _lootBox.Get()) animator.SetBool("Run", box->IsMove());
}

void SMLootBoxRun::OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layer) {
    // The base call finds the box, so it has to come before _lootBox is read.
    SMLootBoxBase::OnStateEnter(animator, state, layer);
    if (SlicingLootBox* box = _lootBox.Get())
        if (Node* effect = box->EffectRun()) effect->SetActive(true);
}

void SMLootBoxRun::OnStateUpdate(Animator& animator, const AnimatorStateInfo&, int) {
    SlicingLootBox* box = _lootBox.Get();
    if (!box) return;
    animator.SetBool("Run", box->IsMove());
    // A money box fails the cast, so its animator's "Fly" parameter is left alone.
    if (auto* star = dynamic_cast<SlicingLootBoxStar*>(box)) animator.SetBool("Fly", star->IsFly());
}

void SMLootBoxRun::OnStateExit(Animator&, const AnimatorStateInfo&, int) {
    if (SlicingLootBox* box = _lootBox.Get())
        if (Node* effect = box->EffectRun()) effect->SetActive(false);
}

void SMLootBoxFly::OnStateUpdate(Animator& animator, const AnimatorStateInfo&, int) {
    if (auto* star = dynamic_cast<SlicingLootBoxStar*>(_lootBox.Get())) animator.SetBool("Fly", star->IsFly());
}

}  // namespace gr
