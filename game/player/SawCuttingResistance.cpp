/*
 * Steers the parent body from whatever is being cut. Update picks the target direction, from the
 * newest registered object or else from the character's heading, and LateUpdate then eases the
 * body toward it.
 */
#include "game/player/SawCuttingResistance.h"

#include "engine/scene/Time.h"
#include "game/player/CharacterControll.h"

#include <algorithm>

namespace gr {

void SawCuttingResistance::AddObject(Node* object) {
    if (object) _cuttingObjects.push_back(Ref<Node>(object));
}

void SawCuttingResistance::RemoveObject(Node* object) {
    // Only the first match goes, so an object added twice has to be removed twice.
    auto it = std::find_if(_cuttingObjects.begin(), _cuttingObjects.end(), [&](const Ref<Node>& r) { return r.Get() == object; });
    if (it != _cuttingObjects.end()) _cuttingObjects.erase(it);
}

void SawCuttingResistance::Start() {
    _grassCutterBody = Ref<Node>(node().Parent());
    _character = Ref<CharacterControll>(CharacterControll::Player());
}

void SawCuttingResistance::Update() {
    // Objects destroyed meanwhile drop out.
    std::erase_if(_cuttingObjects, [](const Ref<Node>& r) { return !r; });
    Node* body = _grassCutterBody.Get();
    if (_cuttingObjects.empty()) {
        if (CharacterControll* c = _character.Get()) _targetDirection = c->node().Forward();
        return;
    }
    const Vector3 o = _cuttingObjects.back()->Position();
    const Vector3 p = node().Position();
    const float r = node().LocalScale().x * 0.5f;
    // v runs from the object to the saw's centre. With radius 1 and the object 0.4 away, the aim
    // lies 0.6 past the centre, on the side away from the object.
    const Vector3 v = p - o;
    // An object exactly at the saw's centre gives no side to aim from: the aim stays at p.
    const Vector3 aim = p + Math::SafeNormalize(v) * (r - Math::Magnitude(v));
    if (!body) return;
    Vector3 d = aim - body->Position();
    // Flattened so that height differences do not tilt the body.
    d.y = 0;
    _targetDirection = d;
    body->SetRotation(Math::LookRotation(_targetDirection, Math::kUp, body->Rotation()));
}

void SawCuttingResistance::LateUpdate() {
    Node* body = _grassCutterBody.Get();
    if (!body) return;
    const Quaternion wanted = Math::LookRotation(_targetDirection, Math::kUp, body->Rotation());
    // With a frame of 0.02 s the step is 0.2, a fifth of the remaining turn.
    body->SetRotation(Math::Nlerp(body->Rotation(), wanted, Time::DeltaTime() * _speed));
}

}  // namespace gr
