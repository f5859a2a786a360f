// Thought clouds over the crossroad's people (what the driver, the salesman and the round
// fellow have in mind pops up over their heads) and the pressure plates of the crossing.
#include "content/player/PlayerParts.h"
#include "content/ui_showcase/UISprites.h"
#include "content/world/RoadLayout.h"
#include "engine/physics/Collider.h"
#include "engine/render/Primitives.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/world/Roadside.h"

namespace gr::content::world {

CloudPopUp* AddThoughtCloud(World& world, Node& parent, const Vector3& at, Sprite* picture) {
    const UISprites& sprites = GetUISprites(world);
    Node* cloud = world.CreateNode("ThoughtCloud", &parent);
    cloud->SetLocalPosition(at);
    cloud->SetLocalScale(Vector3(0));
    auto* canvas = cloud->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::WorldSpace;
    auto* rt = cloud->GetComponent<RectTransform>();
    if (!rt) rt = cloud->AddComponent<RectTransform>();
    rt->sizeDelta = Vector2(240, 200);
    auto image = [&](const char* name, Sprite* s, Vector2 size, Vector2 pos) {
        Node* n = world.CreateNode(name, cloud);
        auto* r = n->AddComponent<RectTransform>();
        r->Anchor(Vector2(0.5f), size, pos, Vector2(0.5f));
        auto* img = n->AddComponent<Image>();
        img->sprite = s;
        img->raycastTarget = false;
        img->preserveAspect = true;
        return img;
    };
    // Two small puffs lead from the head up to the cloud, which holds the thought.
    image("Trail", sprites.circle, Vector2(34), Vector2(-70, -105));
    image("Trail", sprites.circle, Vector2(52), Vector2(-45, -70));
    const Vector2 puffs[5] = {{-60, 0}, {0, 25}, {60, 0}, {-28, -30}, {30, -30}};
    const float size[5] = {100, 130, 100, 100, 100};
    for (int i = 0; i < 5; ++i) image("Puff", sprites.circle, Vector2(size[i]), puffs[i]);
    if (picture) image("Thought", picture, Vector2(96), Vector2(0, -2));
    auto* pop = cloud->AddComponent<CloudPopUp>();
    // Pops up to full size with a little overshoot, stays, and shrinks away.
    pop->_sizeCurve = Curve({{0, 0.0f}, {0.12f, 0.0125f}, {0.2f, 0.01f}, {0.85f, 0.01f}, {1, 0.0f}});
    pop->_transparencyCurve = Curve({{0, 0.0f}, {0.1f, 1.0f}, {0.85f, 1.0f}, {1, 0.0f}});
    return pop;
}

PlateSwitch* AddPressurePlate(World& world, Node& parent, const Vector3& at, VoidEvent* plateOn) {
    Node* n = world.CreateNode("PressurePlate", &parent);
    n->SetLocalPosition(at);
    auto* trigger = n->AddComponent<BoxCollider>();
    trigger->SetTrigger(true);
    // Clear of the ground under it, which would hold the plate down for good.
    trigger->SetSize(Vector3(2.4f, 1.5f, 2.4f));
    trigger->SetCenter(Vector3(0, 0.9f, 0));
    // The plate is the first child: it is what sinks.
    Node* plate = world.CreateNode("Plate", n);
    player::Visual(world, *plate, "Top", Primitives::Cylinder(1.0f, 0.12f, 24), Colors::FromHex(0xffc93a))->SetLocalPosition(Vector3(0, 0.1f, 0));
    player::Visual(world, *plate, "Mark", Primitives::Cylinder(0.55f, 0.13f, 20), Colors::FromHex(0xff6b6b))->SetLocalPosition(Vector3(0, 0.11f, 0));
    player::Visual(world, *n, "Rim", Primitives::Cylinder(1.12f, 0.08f, 24), Colors::FromHex(0x6a6f78))->SetLocalPosition(Vector3(0, 0.03f, 0));
    auto* sw = n->AddComponent<PlateSwitch>();
    sw->_plateOn = Ref<VoidEvent>(plateOn);
    return sw;
}

}  // namespace gr::content::world
