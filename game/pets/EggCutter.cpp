/*
 * Scales an egg in, drains its health while a saw touches it, and finally throws its shell bodies
 * apart and shrinks it away. The trigger callbacks only remember the saw and flip the cutting
 * flag; LateUpdate spends the health and calls BrokeEgg. Once _isBroken is set, the triggers and
 * LateUpdate return early, so BrokeEgg must itself stop all that cutting started.
 */
#include "game/pets/EggCutter.h"

#include "engine/core/Random.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConstantForce.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "game/pets/PetHandler.h"
#include "game/player/ChainCutting.h"

namespace gr {

void EggCutter::Start() {
    _collider = Ref<Collider>(GetComponent<Collider>());
    for (Rigidbody* body : node().GetComponentsInChildren<Rigidbody>(true)) {
        _parts.emplace_back(body);
        auto* weight = body->GetComponent<ConstantForce>();
        if (!weight) weight = body->node().AddComponent<ConstantForce>();
        weight->Force = Vector3(0, -kShellWeight, 0);
    }
    SetCutting(false);
    StartRoutine(Grow());
}

Routine EggCutter::Grow() {
    const double start = Time::TimeSinceStart();
    for (;;) {
        // With a duration of 0.5, 0.25 s gives t = 0.5. A duration of zero or less gives 1, so the
        // final scale is set on the first pass.
        const float t = _duration > 0 ? static_cast<float>((Time::TimeSinceStart() - start) / _duration) : 1.0f;
        node().SetLocalScale(Vector3(_scaleCurve.Evaluate(Math::Clamp01(t))));
        if (t >= 1) break;
        co_await NextFrame();
    }
}

void EggCutter::SetCutting(bool on) {
    _isCutting = on;
    if (ParticleSystem* s = _sparks.Get()) {
        if (on) s->node().SetActive(true);
        // Stopping sets only the rate to zero and leaves the node active, so sparks already
        // emitted can finish.
        s->emission.rateOverTime = on ? kSparksRate : 0.0f;
    }
    if (Node* sound = _audioSource.Get()) sound->SetActive(on);
}

void EggCutter::PlaceSparks() {
    ParticleSystem* s = _sparks.Get();
    Node* saw = _saw.Get();
    Collider* c = _collider.Get();
    if (!s || !saw) return;
    const Vector3 p = saw->Position() + Math::kUp;
    s->node().SetPosition(c ? c->bounds().ClosestPoint(p) : node().Position());
}

void EggCutter::OnTriggerEnter(Collider& other) {
    if (_isBroken || !ChainCutting::IsSaw(other)) return;
    _saw = Ref<Node>(&other.node());
    SetCutting(true);
    PlaceSparks();
}

void EggCutter::OnTriggerExit(Collider& other) {
    if (_isBroken || !ChainCutting::IsSaw(other)) return;
    SetCutting(false);
}

void EggCutter::LateUpdate() {
    if (!_isCutting || _isBroken) return;
    if (Node* saw = _saw.Get())
        if (ParticleSystem* s = _sparks.Get())
            if (Node* parent = s->node().Parent()) {
                // Horizontal and square to the line from saw to egg: a saw at the origin and an
                // egg at (1, 0, 0) give (0, 0, 1).
                const Vector3 c = glm::cross(node().Position() - saw->Position(), Math::kUp);
                const Vector3 look(c.x, parent->Position().y, c.z);
                if (!Math::IsNearlyZero(look)) parent->SetRotation(Math::LookRotation(look, Math::kUp, parent->Rotation()));
            }
    PlaceSparks();
    _healthPoints -= Time::DeltaTime();
    if (_healthPoints < 0) BrokeEgg();
}

void EggCutter::BrokeEgg() {
    if (_isBroken) return;
    // Set before the event is raised, so a listener that calls BrokeEgg again returns at once.
    _isBroken = true;
    Random& random = Random::Global();
    for (auto& part : _parts)
        if (Rigidbody* body = part.Get()) {
            body->SetKinematic(false);
            const Vector3 r(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f));
            // With a force of 10 the upward part lies between 8 and 12 and each sideways part
            // within 2.
            body->AddForce(_force * (Math::kUp + r * 0.2f), ForceMode::Impulse);
            body->AddTorque(r, ForceMode::Impulse);
        }
    if (VoidEvent* e = _eggBroke.Get()) e->Raise();
    if (Collider* c = _collider.Get()) c->SetEnabled(false);
    if (Collider* c = _stoppingAreaCollider.Get()) c->SetEnabled(false);
    // OnTriggerExit ignores a broken egg, so without this call sparks and sound would stay on.
    SetCutting(false);
    StartRoutine(ShrinkAway());
}

Routine EggCutter::ShrinkAway() {
    co_await Seconds(kRemoveAfter);
    // The egg's own root (the node above the cutter); never the holder it was placed under.
    Node* target = node().Parent() && !node().Parent()->GetComponent<PetHandler>() ? node().Parent() : &node();
    Ref<Node> self(target);
    const double start = Time::TimeSinceStart();
    for (;;) {
        // Runs from 1 down to 0, reading the growth curve backwards: 0.1 s into a duration of 0.5
        // gives 0.8.
        const float t = 1 - (_duration > 0 ? static_cast<float>((Time::TimeSinceStart() - start) / _duration) : 1.0f);
        if (t <= 0) break;
        if (Node* n = self.Get()) n->SetLocalScale(Vector3(_scaleCurve.Evaluate(t)));
        co_await NextFrame();
    }
    if (Node* n = self.Get()) GetWorld().Destroy(n);
}

}  // namespace gr
