// The ride-on mower's looks on the player's grass-cutter mount: its front wheels and steering
// wheel turn on pivots (the wheel meshes keep their own roll and tilt), grass flies out behind
// while it mows, and dust rises from the rear wheels as it rolls.
#include "content/world/WorldContent.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "game/world/CarHandler.h"

#include <vector>

namespace gr::content::world {

namespace {

// Puts `n` under a new pivot at its place: the pivot turns, `n` keeps its own rotation.
Node* Pivot(World& w, Node* n, const char* name, bool keepRotationOnPivot) {
    Node* parent = n->Parent();
    Node* pivot = w.CreateNode(name, parent);
    pivot->SetLocalPosition(n->LocalPosition());
    if (keepRotationOnPivot) pivot->SetLocalRotation(n->LocalRotation());
    n->SetParent(pivot, false);
    n->SetLocalPosition(Vector3(0));
    if (keepRotationOnPivot) n->SetLocalRotation(Math::kIdentity);
    return pivot;
}

ParticleSystem* Spray(World& w, Node& parent, const char* name, const Vector3& at, bool grass) {
    Node* n = w.CreateNode(name, &parent);
    n->SetLocalPosition(at);
    // Out behind and a little up.
    n->SetLocalRotation(Math::AngleAxis(grass ? 160.0f : 180.0f, Math::kUp) * Math::AngleAxis(grass ? -25.0f : -10.0f, Math::kRight));
    auto* ps = n->AddComponent<ParticleSystem>();
    ps->main.startLifetime = grass ? MinMax(0.5f, 0.9f) : MinMax(0.4f, 0.7f);
    ps->main.startSpeed = grass ? MinMax(3.0f, 5.0f) : MinMax(0.5f, 1.2f);
    ps->main.startSize = grass ? MinMax(0.12f, 0.24f) : MinMax(0.3f, 0.55f);
    ps->main.startRotation = MinMax(0, 360);
    ps->main.gravityModifier = grass ? 0.8f : 0.0f;
    ps->main.simulationSpace = ParticleSimulationSpace::World;
    ps->main.maxParticles = grass ? 300 : 80;
    ps->main.startColor = MinMaxColor(grass ? Color(0.4f, 0.75f, 0.3f, 1) : Color(0.88f, 0.82f, 0.7f, 0.7f));
    ps->emission.rateOverTime = 0;
    ps->shape.angle = grass ? 20.0f : 35.0f;
    ps->shape.radius = grass ? 0.25f : 0.15f;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = Gradient::FadeOut(0.4f);
    return ps;
}

}  // namespace

void AddMowerLooks(World& world, Node* character) {
    Node* mount = character ? character->FindChild("GrassCutterMount") : nullptr;
    if (!mount || mount->GetComponent<CarHandler>()) return;
    std::vector<Node*> front;
    for (auto& child : mount->Children())
        if (child->Name() == "Wheel" && child->LocalPosition().z > 0) front.push_back(child.get());
    auto* handler = mount->AddComponent<CarHandler>();
    for (Node* wheel : front) handler->_wheels.emplace_back(Pivot(world, wheel, "FrontWheelPivot", false));
    if (Node* steering = mount->FindChild("SteeringWheel")) {
        // The column's tilt stays on the pivot; the wheel turns about the column.
        handler->_steeringWheel = Ref<Node>(steering);
        Pivot(world, steering, "SteeringColumn", true);
    }
    handler->_backwardParticles = {Ref<ParticleSystem>(Spray(world, *mount, "GrassOutLeft", Vector3(-0.35f, 0.3f, -0.5f), true)),
                                   Ref<ParticleSystem>(Spray(world, *mount, "GrassOutRight", Vector3(0.35f, 0.3f, -0.5f), true))};
    handler->_wheelParticles = {Ref<ParticleSystem>(Spray(world, *mount, "DustLeft", Vector3(-0.62f, 0.1f, -0.7f), false)),
                                Ref<ParticleSystem>(Spray(world, *mount, "DustRight", Vector3(0.62f, 0.1f, -0.7f), false))};
}

}  // namespace gr::content::world
