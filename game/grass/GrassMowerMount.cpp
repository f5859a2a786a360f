#include "game/grass/GrassMowerMount.h"

#include "engine/core/RunReport.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "game/core/Layers.h"
#include "game/core/LevelManager.h"
#include "game/grass/GrassMower.h"
#include "game/grass/GrassMowingParticles.h"
#include "game/player/CharacterControll.h"

namespace gr {

namespace {
Node* FindNamed(Node& n, std::string_view name) {
    if (n.Name() == name) return &n;
    for (auto& c : n.Children())
        if (Node* f = FindNamed(*c, name)) return f;
    return nullptr;
}
}  // namespace

Node* GrassMowerMount::SawHead(CharacterControll& character) {
    // A saw's head holds its spinning blade; a stand-in carries a plain "Saw" shape.
    if (Node* blade = FindNamed(character.node(), "Blade"); blade && blade->Parent()) return blade->Parent();
    if (Node* saw = character.node().FindChild("Saw")) return saw;
    return &character.node();
}

void GrassMowerMount::Update() {
    LevelManager* manager = LevelManager::Instance();
    CharacterControll* character = manager ? manager->Character.Get() : nullptr;
    if (!character) character = GetWorld().FindObjectOfType<CharacterControll>();
    if (!character) return;
    if (Node* mount = character->GrassCutterMount(); mount && !(_mountCutter && _mountCutter->IsChildOf(mount))) FitMount(*mount);
    Node* head = SawHead(*character);
    if (head == _head.Get() && _cutter) return;
    Fit(*head);
}

void GrassMowerMount::Fit(Node& head) {
    _head = Ref<Node>(&head);
    if (Node* existing = head.FindChild("Cutter")) {
        _cutter = Ref<Node>(existing);
        return;
    }
    _cutter = Ref<Node>(AddParts(head, _cutRadius, Vector3(0)));
}

void GrassMowerMount::FitMount(Node& mount) {
    if (Node* existing = mount.FindChild("Cutter")) {
        _mountCutter = Ref<Node>(existing);
        return;
    }
    _mountCutter = Ref<Node>(AddParts(mount, _mountCutRadius, _mountCutterCentre));
    // The run's summary tells how much the ride-on mower mowed.
    if (auto* mower = _mountCutter->GetComponent<GrassMower>()) mower->_reportCounter = "mower_cells";
    RunReport::AddSummaryField("mower_cells", [] { return std::to_string(RunReport::Counter("mower_cells")); });
}

Node* GrassMowerMount::AddParts(Node& parent, float radius, const Vector3& centre) {
    World& world = GetWorld();
    // The head sits just above the ground: the sphere's lowest point stays above -1, so its
    // rays count, and its footprint on the grass is a disc of the cutting radius.
    Node* cutter = world.CreateNode("Cutter", &parent);
    cutter->SetLayer(Layers::kCutting);
    cutter->SetLocalPosition(centre);
    auto* sphere = cutter->AddComponent<SphereCollider>();
    sphere->SetTrigger(true);
    sphere->SetRadius(radius);
    // Raised by 0.6 of its radius: the lowest point stays well above -1 as the saw grows.
    sphere->SetCenter(Vector3(0, 0.6f * radius, 0));
    cutter->AddComponent<GrassMower>();

    Node* edge = world.CreateNode("GrassParticles", &parent);
    edge->SetLocalPosition(centre);
    const int count = _markers < 3 ? 3 : _markers;
    for (int i = 0; i < count; ++i) {
        Node* m = world.CreateNode("Edge" + std::to_string(i), edge);
        const float x = -radius + 2 * radius * static_cast<float>(i) / static_cast<float>(count - 1);
        // Markers alternate a little in depth so the edge triangles have some area to emit from.
        m->SetLocalPosition(Vector3(x, 0, radius + _markerAhead + (i % 2 ? 0.15f : 0.0f)));
    }
    auto* particles = edge->AddComponent<GrassMowingParticles>();
    particles->_particleTemplate = _particleTemplate;
    particles->_normalOffset = _normalOffset;
    particles->_particlesPerTriangle = _particlesPerTriangle;
    return cutter;
}

}  // namespace gr
