/*
 * Runs one road scheduler as an endless routine and drives the car it may send out. Start collects
 * and hides the units, then Schedule loops: it waits, has Spawn place one unit, and polls that
 * unit's position each frame until it is gone. The scheduler never moves a unit; the unit drives
 * itself, as TrafficCar does in Update, and OnRoad judges the result. Switching a unit off and on
 * again is what resets it for the next trip.
 */
#include "game/world/Traffic.h"

#include "engine/audio/AudioSource.h"
#include "game/ui/LevelSoundsHandler.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "game/core/LevelManager.h"
#include "game/grass/FrustumCulling.h"
#include "game/player/CharacterControll.h"

#include <cmath>

namespace gr {

// The signed distance to the plane changes by normal.x per unit along +x, so t is the step that
// brings it to zero. With a distance of 12 and normal.x of -0.8, t is 15. Writing the test as !(t
// >= 0) also rejects NaN.
std::optional<Vector3> Traffic::EntryPoint(const Vector3& origin, const Plane& plane) {
    const float along = plane.normal.x;
    if (std::fabs(along) < 1e-6f) return std::nullopt;
    const float t = -plane.GetDistanceToPoint(origin) / along;
    if (!(t >= 0) || !std::isfinite(t)) return std::nullopt;
    return origin + Vector3(t, 0, 0);
}

void Traffic::Start() {
    if (_units.empty())
        for (auto& child : node().Children()) _units.emplace_back(child.get());
    for (auto& u : _units)
        if (Node* n = u.Get()) n->SetActive(false);
    if (!_cameraFrustum)
        if (Camera* c = Camera::Main()) _cameraFrustum = Ref<FrustumPlanes>(c->GetComponent<FrustumPlanes>());
    StartRoutine(Schedule());
}

// With no character at all this is false, so the schedule keeps waiting.
bool Traffic::PlayerNearRoad() const {
    LevelManager* lm = LevelManager::Instance();
    CharacterControll* c = lm && lm->Character ? lm->Character.Get() : CharacterControll::Player();
    return c && c->node().Position().z <= _playerMaxZ;
}

Vector3 Traffic::CameraPosition() const {
    if (FrustumPlanes* f = _cameraFrustum.Get()) return f->node().Position();
    if (Camera* c = Camera::Main()) return c->node().Position();
    return Vector3(0);
}

Node* Traffic::Spawn() {
    FrustumPlanes* frustum = _cameraFrustum.Get();
    if (!frustum || _units.empty()) return nullptr;
    const std::optional<Vector3> entry = EntryPoint(node().Position(), frustum->Planes()[1]);
    // A view whose right edge the road never meets: no unit this time.
    if (!entry) return nullptr;
    // Hiding every unit first keeps at most one on the road and makes the chosen one run its
    // OnEnable again.
    for (auto& u : _units)
        if (Node* n = u.Get()) n->SetActive(false);
    Random& r = WorldRandom();
    Node* unit = _units[r.Range(0, static_cast<int>(_units.size()))].Get();
    if (!unit) return nullptr;
    unit->SetActive(true);
    if (_colors.size() > 1 && _material) _material->SetMainColor(_colors[r.Range(0, static_cast<int>(_colors.size()))]);
    unit->SetPosition(*entry + Vector3(SpawnDistanceOffset(), 0, 0));
    ++_spawned;
    return unit;
}

Routine Traffic::Schedule() {
    for (;;) {
        co_await Seconds(WorldRandom().Range(_minCooldown, _maxCooldown));
        // The cool-down runs out first, even before the first unit; both continue branches below
        // come back to a full new cool-down.
        co_await Until([this] { return PlayerNearRoad(); });
        LevelManager* lm = LevelManager::Instance();
        if (lm && lm->IsTrafficBusy) {
            co_await NextFrame();
            continue;
        }
        Node* unit = Spawn();
        if (!unit) {
            co_await NextFrame();
            continue;
        }
        _current = Ref<Node>(unit);
        float waited = 0;
        for (;;) {
            Node* u = _current.Get();
            // Tested before the first wait, so a unit placed outside the OnRoad range is hidden in
            // the same frame. With the camera at x 100, a Traffic unit counts as gone from x 65
            // down.
            if (!u || !u->ActiveSelf() || !OnRoad(u->Position(), CameraPosition())) break;
            if (waited > _leaveTimeLimit) {
                Log::Error("{}: '{}' did not leave the view within {} s (does it face the way it should go?); taken away", Label(), u->Name(),
                           _leaveTimeLimit);
                break;
            }
            waited += Time::DeltaTime();
            co_await NextFrame();
        }
        if (Node* u = _current.Get()) u->SetActive(false);
        _current.Reset();
        co_await NextFrame();
    }
}

// --- road car ---------------------------------------------------------------------------------

void TrafficCar::Start() {
    if (LoopedSoundVolumeHandler* s = soundHandler.Get()) s->Initialize();
}

// A reused car starts at _speed again, and silent until its first Update sets the volume.
void TrafficCar::OnEnable() {
    _currentSpeed = _speed;
    isStoped = false;
    if (LoopedSoundVolumeHandler* s = soundHandler.Get()) s->SetVolume(0);
}

void TrafficCar::Update() {
    const float dt = Time::DeltaTime();
    Node& n = node();
    const Vector3 p = n.Position();
    // Only whether the count is above zero matters, so four slots suffice. The box stays aligned
    // to the world axes, and its centre offset does not turn with the car.
    const int blocked = Physics::OverlapBoxNonAlloc(p + _triggerCenter, _triggerSize * 0.5f, _overlappedColliders, Math::kIdentity,
                                                    _triggerMask, QueryTriggerInteraction::Collide);
    const Vector3 forward = n.Forward();
    Vector3 next = p + Vector3(forward.x, 0, forward.z) * (dt * _currentSpeed);
    if (_isSinAnimation) {
        // The sine term swings between 0 and 1 and is scaled by the speed fraction: at 6 of 12 the
        // bob peaks at 0.5, a height of 0.06. A standing car does not bob.
        const float bob = _maxSpeed > 0 ? _currentSpeed * (0.5f + 0.5f * std::sin(10.0f * static_cast<float>(Time::TimeSinceStart()))) / _maxSpeed : 0.0f;
        n.SetLocalScale(Math::Lerp(Vector3(1), targetScale, Math::Clamp01(bob)));
        next.y = 0.12f * bob;
    } else {
        next.y = p.y + forward.y * dt * _currentSpeed;
    }
    n.SetPosition(next);
    if (blocked > 0) {
        // Set in the first blocked frame, while the car may still be rolling, so onStop is raised
        // once per blockage.
        if (!isStoped) {
            isStoped = true;
            if (VoidEvent* e = onStop.Get()) e->Raise();
        }
        _currentSpeed -= dt * _deceleration;
    } else {
        isStoped = false;
        _currentSpeed += dt * _acceleration;
    }
    // The lower bound keeps braking from turning into reversing. The new speed moves the car from
    // the next frame on.
    _currentSpeed = Math::Clamp(_currentSpeed, 0.0f, _maxSpeed);
    if (LoopedSoundVolumeHandler* s = soundHandler.Get()) s->SetVolume(_maxSpeed > 0 ? _currentSpeed / _maxSpeed : 0.0f);
}

}  // namespace gr
