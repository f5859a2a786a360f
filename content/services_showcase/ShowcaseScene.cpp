/*
 * Assembles the stage for the services demo: camera with listener, sun, ground, truck and label.
 * The director node's component comes last because it is bound to the truck and label made before
 * it, and from then on it drives both.
 */
#include "content/services_showcase/ServicesShowcase.h"

#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"

namespace gr::content {
namespace {

MaterialPtr Coloured(const Color& c) {
    auto m = Material::Create("lit");
    m->SetColor("_Color", c);
    return m;
}

// Position is local to the parent, or to the world when there is none. Each shape gets its own
// material.
Node* Shape(World& world, const char* name, MeshPtr mesh, const Color& colour, Vector3 position, Node* parent = nullptr) {
    Node* n = world.CreateNode(name, parent);
    n->AddComponent<MeshFilter>()->SetMesh(std::move(mesh));
    n->AddComponent<MeshRenderer>()->SetSharedMaterial(Coloured(colour));
    n->SetLocalPosition(position);
    return n;
}

}  // namespace

void BuildServicesShowcase(Scene& scene) {
    World& world = scene.GetWorld();
    Node* camera = world.CreateNode("Main Camera");
    camera->tag = "MainCamera";
    auto* cam = camera->AddComponent<Camera>();
    cam->backgroundColor = Color(0.55f, 0.78f, 0.95f, 1);
    camera->AddComponent<AudioListener>();
    camera->SetPosition({0, 9, -10});
    camera->SetRotation(Math::AngleAxis(35, Math::kRight));

    Node* sun = world.CreateNode("Sun");
    sun->AddComponent<Light>()->intensity = 1.1f;
    sun->SetRotation(Math::AngleAxis(50, Math::kRight) * Math::AngleAxis(-30, Math::kUp));

    Shape(world, "Meadow", Primitives::Plane({40, 40}), Color(0.42f, 0.72f, 0.33f, 1), {0, 0, 6});
    // The box spans y from -0.005 to 0.045, so its top lies just above the meadow at 0 and the two
    // don't flicker.
    Shape(world, "Road", Primitives::Box({40, 0.05f, 4}), Color(0.45f, 0.45f, 0.48f, 1), {0, 0.02f, 6});
    Node* truck = Shape(world, "Truck", Primitives::Box({2.4f, 1, 1.2f}), Color(0.9f, 0.3f, 0.25f, 1), {0, 0.5f, 6});
    // As a child it follows the truck. Its underside, 0.9 - 0.4 = 0.5 above the truck's centre,
    // rests on the truck's top.
    Shape(world, "Cab", Primitives::Box({0.9f, 0.8f, 1.1f}), Color(0.95f, 0.95f, 0.9f, 1), {0.9f, 0.9f, 0}, truck);

    Text* text = BuildShowcaseLabel(world);

    Node* director = world.CreateNode("Services showcase");
    auto* showcase = director->AddComponent<ServicesShowcase>();
    showcase->Bind(truck, text);
}

}  // namespace gr::content
