/*
 * Turns the rider's wanted direction into one steering angle each frame, which the road wheels
 * take at once and the steering wheel follows with a lag. On the particle side the state lives in
 * the emission rates: enabling arms the wheel dust, disabling silences both groups, and
 * UpdateParticles switches the rear spray from outside this component's own frame update.
 */
#include "game/world/CarHandler.h"

#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Node.h"
#include "engine/scene/Time.h"
#include "game/player/CharacterControll.h"

#include <cmath>

namespace gr {

void CarHandler::Start() {
    _character = Ref<CharacterControll>(GetComponentInParent<CharacterControll>(true));
    Node* above = node().Parent();
    for (auto* list : {&_backwardParticles, &_wheelParticles})
        for (auto& p : *list)
            if (ParticleSystem* ps = p.Get(); ps && above) ps->node().SetParent(above, true);
}

void CarHandler::OnEnable() {
    for (auto& p : _backwardParticles)
        if (ParticleSystem* ps = p.Get()) ps->emission.rateOverTime = 0;
    for (auto& p : _wheelParticles)
        if (ParticleSystem* ps = p.Get()) {
            ps->emission.rateOverTime = 0;
            // Dust is counted per distance, not per second, so a standing mower raises none.
            ps->emission.rateOverDistance = 5;
        }
}

void CarHandler::OnDisable() {
    for (auto* list : {&_backwardParticles, &_wheelParticles})
        for (auto& p : *list)
            if (ParticleSystem* ps = p.Get()) {
                ps->emission.rateOverTime = 0;
                ps->emission.rateOverDistance = 0;
            }
}

void CarHandler::Update() {
    CharacterControll* c = _character.Get();
    if (!c) return;
    const Vector3 want(c->TargetDirection.x, 0, c->TargetDirection.z);
    const Vector3 facing = c->node().Forward();
    // Heights are zeroed so that only the turn on the ground counts. A wish to go 120 degrees to
    // one side is held at 45, and no wish at all straightens the wheels.
    _angle = Math::IsNearlyZero(want) ? 0.0f : Math::Clamp(Math::SignedAngle(Vector3(facing.x, 0, facing.z), want, Math::kUp), -kMaxSteering, kMaxSteering);
    // Three times the road wheels' angle, so at most 135 degrees either way.
    if (Node* s = _steeringWheel.Get())
        s->SetLocalRotation(Math::Nlerp(s->LocalRotation(), Math::AngleAxis(3 * _angle, Math::kUp), Time::DeltaTime() * 3));
    for (auto& w : _wheels)
        if (Node* n = w.Get()) n->SetLocalRotation(Math::AngleAxis(_angle, Math::kUp));
}

void CarHandler::UpdateParticles(bool isMowing, const std::vector<Color>& colors) {
    for (auto& p : _backwardParticles)
        if (ParticleSystem* ps = p.Get()) ps->emission.rateOverTime = isMowing ? 100.0f : 0.0f;
    // Nothing being cut has no colour to take.
    if (!isMowing || colors.empty()) return;
    if (ParticleSystem* first = _backwardParticles.size() > 0 ? _backwardParticles[0].Get() : nullptr)
        first->main.startColor = MinMaxColor(colors[0] * 0.8f);
    // The middle colour: of 5 entries index 2, of a single one index 0, so it stays within a list
    // that is not empty.
    if (ParticleSystem* second = _backwardParticles.size() > 1 ? _backwardParticles[1].Get() : nullptr)
        second->main.startColor = MinMaxColor(colors[static_cast<std::size_t>(std::floor(colors.size() * 0.5f))] * 0.8f);
}

}  // namespace gr
