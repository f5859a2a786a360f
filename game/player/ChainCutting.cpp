/*
 * Wears a chain down while a saw touches it, then lets its links fly apart. The trigger callbacks
 * switch cutting on and off, LateUpdate spends health during contact, and BrokeChain frees the
 * bodies. Health is not restored between contacts, so short cuts add up. Once _isBroken is set,
 * later contacts have no effect.
 */
#include "game/player/ChainCutting.h"

#include "engine/core/Random.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConstantForce.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "game/grass/GrassMower.h"
#include "game/player/CharacterControll.h"

namespace gr {

bool ChainCutting::IsSaw(const Collider& other) {
    // The mower has to sit on the touching collider's own node, with the character found through
    // its parents.
    return other.GetComponent<GrassMower>() && other.GetComponentInParent<CharacterControll>(true);
}

void ChainCutting::Start() {
    _collider = Ref<Collider>(GetComponent<Collider>());
    _parts.clear();
    for (Rigidbody* body : node().GetComponentsInChildren<Rigidbody>(true)) {
        _parts.emplace_back(body);
        // The links hang heavy once they fall.
        auto* weight = body->GetComponent<ConstantForce>();
        if (!weight) weight = body->node().AddComponent<ConstantForce>();
        weight->Force = Vector3(0, -kLinkWeight, 0);
    }
    SetCutting(false);
}

void ChainCutting::SetCutting(bool on) {
    _isCutting = on;
    if (ParticleSystem* sparks = _sparks.Get()) sparks->emission.rateOverTime = on ? kSparksRate : 0.0f;
    if (Node* sound = _audioSource.Get()) sound->SetActive(on);
}

void ChainCutting::OnTriggerEnter(Collider& other) {
    if (_isBroken || !IsSaw(other)) return;
    _saw = Ref<Node>(&other.node());
    SetCutting(true);
}

void ChainCutting::OnTriggerExit(Collider& other) {
    if (_isBroken || !IsSaw(other)) return;
    SetCutting(false);
}

void ChainCutting::LateUpdate() {
    if (!_isCutting || _isBroken) return;
    if (Node* saw = _saw.Get()) {
        // The sparks fly off sideways from the cut.
        const Vector3 c = glm::cross(node().Position() - saw->Position(), Math::kUp);
        if (ParticleSystem* sparks = _sparks.Get())
            if (Node* parent = sparks->node().Parent()) {
                const Vector3 look(c.x, parent->Position().y, c.z);
                if (!Math::IsNearlyZero(look)) parent->SetRotation(Math::LookRotation(look, Math::kUp, parent->Rotation()));
            }
    }
    // Health is counted in seconds of contact: 2 points last for about two seconds in total.
    _healthPoints -= Time::DeltaTime();
    if (_healthPoints < 0) BrokeChain();
}

void ChainCutting::BrokeChain() {
    if (_isBroken) return;
    // Set before the event is raised, so a listener that calls BrokeChain again returns at once.
    _isBroken = true;
    Random& random = Random::Global();
    for (auto& part : _parts) {
        Rigidbody* body = part.Get();
        if (!body) continue;
        // Has to come before the impulses, since a kinematic body does not respond to forces.
        body->SetKinematic(false);
        const Vector3 r(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f));
        // The random part is scaled to 0.2, so the upward share stays between 0.8 and 1.2 of
        // _force.
        body->AddForce((Math::kUp + r * 0.2f) * _force, ForceMode::Impulse);
        body->AddTorque(r, ForceMode::Impulse);
    }
    // A break called with health left scatters the links without raising the event.
    if (_healthPoints <= 0)
        if (VoidEvent* e = _chainBroke.Get()) e->Raise();
    if (Collider* c = _collider.Get()) c->SetEnabled(false);
    // OnTriggerExit ignores a broken chain, so sparks and sound have to be stopped here.
    SetCutting(false);
    GetWorld().Destroy(&node(), 1.0f);
}

}  // namespace gr
