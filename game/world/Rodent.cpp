/*
 * Drives a rodent from the grass cells around it. The pathfinder picks a cell and moves the target
 * node there, the movement component turns the path agent's state into moving and stopped reports,
 * and those reports come back to the pathfinder to start the next check, rest or escape. Fear
 * travels the other way: the late tick compares saw and grass with the last known state and its
 * callbacks change the agent's speed. The components bind to each other's callbacks in Awake, and
 * OnEnable resets the pathfinder's state so that a pooled rodent can be used again.
 */
#include "game/world/Rodent.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/nav/PathAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "game/core/LevelManager.h"
#include "game/core/ObjectPooler.h"
#include "game/grass/FieldData.h"
#include "game/player/CharacterControll.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace gr {

namespace {
FieldData* CurrentLevelField() {
    LevelManager* lm = LevelManager::Instance();
    return lm ? lm->CurrentField() : nullptr;
}
}  // namespace

// A cell counts as uncut while the w of its grass colour is above 0. The cheap colour test comes
// first, so rays are spent on uncut cells only. A missing field or collider reads as no grass.
bool RodentGrassCheck(FieldData* field, const Collider* collider, int mask) {
    if (!field || !collider) return false;
    const Bounds b = collider->bounds();
    FieldParams& p = field->Params;
    const std::vector<int>& cells = p.GetIndicesBetwen(b.Min(), b.Max());
    for (int i : cells) {
        if (!(std::as_const(p.grassColors)[i].w > 0.0f)) continue;
        // For a cell base at y = 2 the ray runs from y = -3 to y = 7, so a collider somewhat below
        // or above the base is still met.
        const Vector3 from = p.grassPositions[i] - Vector3(0, 5, 0);
        if (Physics::Raycast(from, Math::kUp, 10.0f, mask, QueryTriggerInteraction::Collide)) return true;
    }
    return false;
}

// --- trigger ----------------------------------------------------------------------------------

void RodentTrigger::LateUpdate() {
    // One slot is enough, since only whether something overlaps matters, not what or how much.
    std::array<Collider*, 1> hit{};
    const int n = Physics::OverlapBoxNonAlloc(node().Position(), _sawTriggerSize * 0.5f, hit, Math::kIdentity, _triggerMask,
                                              QueryTriggerInteraction::Collide);
    _isSawNearby = n > 0;
    // One of the two callbacks fires on every late tick, not just on a change, so listeners must
    // cope with repeats.
    if (_isSawNearby) OnSawNearby();
    else OnSawGone();
}

// --- pathfinder -------------------------------------------------------------------------------

void RodentPathfinder::SetField(FieldData* field) {
    // Null clears the field, and the level manager's is taken up at the next OnEnable; until then
    // searches return early.
    _currentField = Ref<FieldData>(field);
    _fieldGiven = field != nullptr;
}

FieldData* RodentPathfinder::LevelField() const { return _fieldGiven ? _currentField.Get() : CurrentLevelField(); }

void RodentPathfinder::Awake() {
    // Room for the whole search box (a cell more each way for its rounding to cells), so that
    // searches in play do not grow the lists.
    const auto cells = [](float size) { return static_cast<std::size_t>(std::ceil(std::max(size, 0.0f) / FieldParams::kDefaultDensity)) + 1; };
    // A 3 x 2 box with cells 0.5 apart would reserve (6 + 1) * (4 + 1) = 35 entries in each list.
    const std::size_t room = cells(_serchingAreaSize.x) * cells(_serchingAreaSize.z);
    _uncut.reserve(room);
    _cut.reserve(room);
    _movement = Ref<RodentMovement>(GetComponent<RodentMovement>());
    _trigger = Ref<RodentTrigger>(GetComponent<RodentTrigger>());
    _collider = Ref<Collider>(GetComponent<Collider>());
    if (RodentMovement* m = _movement.Get()) {
        // The callbacks look the pathfinder up through the Ref on each call and do nothing once it
        // yields null.
        const Ref<RodentPathfinder> self(this);
        m->OnMoving.Add([self] { if (auto* p = self.Get()) p->OnMoving(); });
        m->OnStopped.Add([self] { if (auto* p = self.Get()) p->OnStopped(); });
    }
}

void RodentPathfinder::OnEnable() {
    // The field is read again on each enabling because the level may have moved on while the
    // rodent was disabled. The escape flag must be cleared too, or LateUpdate and the delayed
    // searches would stay idle.
    _currentField = Ref<FieldData>(LevelField());
    if (Node* t = _target.Get()) t->SetPosition(node().Position());
    _isEscaping = false;
    _isScared = false;
    _isGrassAround = true;
}

void RodentPathfinder::Start() {
    // A player given through SetPlayer is kept; otherwise the level manager's character is used,
    // then the global one.
    if (!_player) {
        LevelManager* lm = LevelManager::Instance();
        CharacterControll* c = lm && lm->Character ? lm->Character.Get() : CharacterControll::Player();
        if (c) _player = Ref<Node>(c->GetNode());
    }
    if (Node* t = _target.Get()) _targetCollider = Ref<Collider>(t->GetComponent<Collider>());
    SearchNewDestinationPoint();
}

// At distance 10 and influence 2 the result is 0.05 long; the search multiplies by the influence
// again, which gives a shift of 0.1. Distance 2 is clamped to 5 (a shift of 0.2) and distance 100
// to 30 (about 0.033).
Vector3 RodentPathfinder::FlightOffset(const Vector3& rodent, const Vector3& player, float influence) {
    // A weight of 0 moves nothing (and divides by nothing); a player on the rodent has no
    // direction to flee from.
    if (influence == 0.0f) return Vector3(0);
    const Vector3 toPlayer = player - rodent;
    const float d = Math::Clamp(Math::Magnitude(toPlayer), 5.0f, 30.0f);
    return -Math::SafeNormalize(toPlayer) / d / influence;
}

// Sorts the cells of the shifted box into uncut and cut, and moves the target to a random uncut
// one. Without a field or target it changes nothing, so a missing field does not start an escape.
void RodentPathfinder::SearchNewDestinationPoint() {
    FieldData* f = _currentField.Get();
    Node* target = _target.Get();
    if (!f || !target) return;
    const Vector3 centre = node().Position() + _playerOffset * _playerOffsetInfluence;
    const Vector3 half = _serchingAreaSize * 0.5f;
    FieldParams& p = f->Params;
    const std::vector<int>& cells = p.GetIndicesBetwen(centre - half, centre + half);
    _uncut.clear();
    _cut.clear();
    // A field of another density may need more room, once.
    _uncut.reserve(cells.size());
    _cut.reserve(cells.size());
    for (int i : cells) (std::as_const(p.grassColors)[i].w > 0.0f ? _uncut : _cut).push_back(p.grassPositions[i]);
    Random& r = WorldRandom();
    if (!_uncut.empty()) {
        target->SetPosition(_uncut[r.Range(0, static_cast<int>(_uncut.size()))]);
        return;
    }
    // No uncut cell is left: the rodent makes one last trip to a cut cell, and its arrival makes
    // OnStopped call Escape. If the box covers no cells at all, the target stays where it is.
    _isEscaping = true;
    if (!_cut.empty()) target->SetPosition(_cut[r.Range(0, static_cast<int>(_cut.size()))]);
}

void RodentPathfinder::LateUpdate() {
    // An escape is final until the next enabling: fear and further searches must not redirect the
    // last trip.
    if (_isEscaping) return;
    if (Node* player = _player.Get()) _playerOffset = FlightOffset(node().Position(), player->Position(), _playerOffsetInfluence);
    _isGrassAround = RodentGrassCheck(_currentField.Get(), _collider.Get(), _rodentLayer);
    const bool sawNear = _trigger && _trigger->IsSawNearby();
    // The _isScared flag makes each callback fire once per change. Fear needs either cause, calm
    // needs both gone. OnScared runs before the search, so the speed is already raised when the
    // target moves.
    if ((sawNear || !_isGrassAround) && !_isScared) {
        _isScared = true;
        OnScared();
        SearchNewDestinationPoint();
    } else if (!sawNear && _isGrassAround && _isScared) {
        _isScared = false;
        OnCalmedDown();
    }
}

void RodentPathfinder::OnMoving() {
    if (node().ActiveInHierarchy()) StartRoutine(CheckDestination());
}

// One check per departure, not a loop: if the grass over the target has been mowed by then, a new
// destination is chosen. The state is tested after the wait because the rodent may have stopped or
// begun to escape meanwhile.
Routine RodentPathfinder::CheckDestination() {
    co_await Seconds(_checkDestinationFrequency);
    RodentMovement* m = _movement.Get();
    if (m && !m->IsStopped() && !_isEscaping && !RodentGrassCheck(_currentField.Get(), _targetCollider.Get(), _rodentTargetLayer))
        SearchNewDestinationPoint();
}

void RodentPathfinder::OnStopped() {
    if (_isEscaping) {
        Escape();
        return;
    }
    // With grass around, the rodent rests for _searchingFrequency (6 s by default); on bare ground
    // it searches again with a wait of 0.
    if (node().ActiveInHierarchy()) StartRoutine(SearchAfter(_isGrassAround ? _searchingFrequency : 0.0f));
}

Routine RodentPathfinder::SearchAfter(float seconds) {
    co_await Seconds(seconds);
    // A scare during the rest can already have begun an escape, whose target must not be replaced.
    if (!_isEscaping) SearchNewDestinationPoint();
}

// OnEscaped comes before the deactivation so that the movement component halts the agent first.
// Disabling the parent takes the target node along with the rodent; a rodent without a parent
// disables only itself.
void RodentPathfinder::Escape() {
    if (Node* t = _target.Get()) t->SetPosition(node().Position());
    Log::Info("Escape");
    OnEscaped();
    if (Node* structure = node().Parent()) structure->SetActive(false);
    else node().SetActive(false);
}

// --- movement ---------------------------------------------------------------------------------

void RodentMovement::Awake() {
    _path = Ref<PathAgent>(GetComponent<PathAgent>());
    _pathfinder = Ref<RodentPathfinder>(GetComponent<RodentPathfinder>());
    if (PathAgent* a = _path.Get()) a->maxSpeed = _usualSpeed;
    if (RodentPathfinder* p = _pathfinder.Get()) {
        const Ref<RodentMovement> self(this);
        p->OnScared.Add([self] { if (auto* m = self.Get(); m && m->_path) m->_path->maxSpeed = m->_increasedSpeed; });
        p->OnCalmedDown.Add([self] { if (auto* m = self.Get(); m && m->_path) m->_path->maxSpeed = m->_usualSpeed; });
        p->OnEscaped.Add([self] { if (auto* m = self.Get(); m && m->_path) m->_path->canMove = false; });
    }
}

// Movement must be allowed again here because an escape switched it off. OnMoving is reported
// without testing the old state, so every call starts another destination check while the rodent
// is active.
void RodentMovement::SetOff() {
    if (PathAgent* a = _path.Get()) a->canMove = true;
    _isStopped = false;
    OnMoving();
}

void RodentMovement::OnEnable() { SetOff(); }
void RodentMovement::Start() { SetOff(); }

void RodentMovement::Update() {
    PathAgent* a = _path.Get();
    if (!a) return;
    // A destination that no path reaches counts as reached: the rodent gives up on it (and an
    // escaping rodent leaves) instead of standing still for ever.
    const bool arrived = a->ReachedDestination() || (a->HasSearched() && !a->HasPath());
    // Reports only changes: the agent arriving gives one OnStopped, and moving the target away
    // later makes `arrived` false and gives one OnMoving.
    if (!_isStopped && arrived) {
        _isStopped = true;
        OnStopped();
    } else if (_isStopped && !arrived) {
        _isStopped = false;
        OnMoving();
    }
}

// --- animation --------------------------------------------------------------------------------

void RodentAnimatorController::Awake() {
    _animator = Ref<Animator>(GetComponentInChildren<Animator>(true));
    // The hash is computed once and reused by both callbacks below.
    _moving = Animator::StringToHash("Moving");
    if (auto* m = GetComponent<RodentMovement>()) {
        const Ref<RodentAnimatorController> self(this);
        m->OnMoving.Add([self] { if (auto* c = self.Get(); c && c->_animator) c->_animator->SetBool(c->_moving, true); });
        m->OnStopped.Add([self] { if (auto* c = self.Get(); c && c->_animator) c->_animator->SetBool(c->_moving, false); });
    }
}

// --- spawner ----------------------------------------------------------------------------------

void RodentSpawnerTemp::SetField(FieldData* field) {
    // Null hands the choice back to the level manager at once, since Spawn picks the field anew
    // each time.
    _currentField = Ref<FieldData>(field);
    _fieldGiven = field != nullptr;
}

void RodentSpawnerTemp::Start() { Spawn(); }

void RodentSpawnerTemp::DelayedSpawn() {
    if (node().ActiveInHierarchy()) StartRoutine(SpawnLater());
}

Routine RodentSpawnerTemp::SpawnLater() {
    co_await Seconds(0.3);
    Spawn();
}

Node* RodentSpawnerTemp::Spawn() {
    // The field only decides where the structure appears: grass at (100, 0, 0) with the default
    // offset gives (120, 0, 20). The rodent's pathfinder chooses its own field when enabled.
    FieldData* f = _fieldGiven ? _currentField.Get() : CurrentLevelField();
    Template* t = _rodentStructPrefab.Get();
    ObjectPooler* pooler = ObjectPooler::Instance();
    Node* grass = f ? f->Params.GrassTransform() : nullptr;
    if (!t || !pooler || !grass) return nullptr;
    return pooler->SpawnFromPoolIfDisabled(t->Name(), grass->Position() + _spawnOffset, Math::kIdentity);
}

}  // namespace gr

namespace gr {
FieldData* RodentPathfinder::Field() const { return _currentField.Get(); }
}  // namespace gr

namespace gr {
PathAgent* RodentMovement::Agent() const { return _path.Get(); }
}  // namespace gr
