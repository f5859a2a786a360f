/*
 * Builds the pickups, the mowing particles and the reward for a finished field. Each template
 * function looks its template up by name in the world's assets and, on a miss, creates it with a
 * build callback that assembles the nodes of an instance later. AddMowingAndRewards sets up a
 * scene: it makes sure two event channels exist, then constructs the nodes. After that events
 * carry control: a listener passes a completed field to the reward component, whose own event asks
 * the popup handler to show the number of stars.
 */
#include "content/collectables/CollectablesContent.h"

#include "content/game/GameChannels.h"
#include "engine/core/Color.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "game/collectables/FlyingCollectables.h"
#include "game/collectables/OverlayCamera.h"
#include "content/ui_showcase/UISprites.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/collectables/StarSpawner.h"
#include "game/collectables/UICurrenciesHandler.h"
#include "game/core/GameEventListener.h"
#include "game/grass/FrustumCulling.h"
#include "game/grass/GrassMowerMount.h"
#include "game/grass/InGrassTrigger.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace gr::content::collectables {

namespace {

// Makes a new material on each call, so parts that should share one must be given the same
// pointer, as the two halves of the star are. The default glow is black, which adds no light. A
// null from Create is returned as it is.
MaterialPtr Lit(const Color& c, const Color& glow = Color(0, 0, 0, 1)) {
    auto m = Material::Create("lit");
    if (m) {
        m->SetMainColor(c);
        m->SetColor("_EmissionColor", glow);
    }
    return m;
}

// Position, angles and scale are all local to `parent`. Mesh and material are taken by value and
// moved into the components, so a caller can keep its own pointer and use it for the next part.
Node* Visual(World& w, Node* parent, const char* name, MeshPtr mesh, MaterialPtr material, Vector3 position, Vector3 euler = Vector3(0),
             Vector3 scale = Vector3(1)) {
    Node* n = w.CreateNode(name, parent);
    n->SetLocalPosition(position);
    n->SetLocalEulerAngles(euler);
    n->SetLocalScale(scale);
    n->AddComponent<MeshFilter>()->SetMesh(std::move(mesh));
    n->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(material));
    return n;
}

// The name is the key under which PickupTemplate stores the template, so it must differ for each
// type that needs its own. A type without a case falls to the star here and in BuildLook, and
// would share the star's template together with the `_type` captured by whichever call came first.
// A new type therefore needs a case in both switches.
const char* PickupName(CollectableType type) {
    switch (type) {
        case CollectableType::Money: return "Pickup:Coin";
        case CollectableType::Vegetable: return "Pickup:Carrot";
        default: return "Pickup:Star";
    }
}

// The spinning look, standing up so the spin shows. The first child is what spins.
void BuildLook(World& w, Node& root, CollectableType type) {
    // The enlargement sits on this child and not on the root, so the collider radii set by
    // AddPickupBody stay 0.25 and 0.8 while a coin of radius 0.32 shows as 0.32 * 1.8 = 0.58.
    Node* look = w.CreateNode("Look", &root);
    // Big enough to read from the game camera, high over the road.
    look->SetLocalScale(Vector3(1.8f));
    switch (type) {
        case CollectableType::Money:
            Visual(w, look, "Coin", Primitives::Cylinder(0.32f, 0.08f, 24), Lit(Colors::FromHex(0xffc93c), Color(0.25f, 0.18f, 0.0f, 1)), Vector3(0),
                   Vector3(90, 0, 0));
            break;
        case CollectableType::Vegetable:
            Visual(w, look, "Root", Primitives::Cone(0.16f, 0.6f, 12), Lit(Colors::FromHex(0xff8a2a)), Vector3(0), Vector3(180, 0, 0));
            Visual(w, look, "Leaves", Primitives::Cone(0.12f, 0.3f, 8), Lit(Colors::FromHex(0x4cc24a)), Vector3(0, 0.42f, 0));
            break;
        default: {
            // Five points: two flattened pentagons turned against each other.
            MaterialPtr gold = Lit(Colors::FromHex(0xffd93b), Color(0.35f, 0.28f, 0.02f, 1));
            Visual(w, look, "StarA", Primitives::Cylinder(0.36f, 0.1f, 5), gold, Vector3(0), Vector3(90, 0, 0));
            Visual(w, look, "StarB", Primitives::Cylinder(0.22f, 0.14f, 5), gold, Vector3(0), Vector3(90, 0, 36));
            break;
        }
    }
}

}  // namespace

Ref<Template> PickupTemplate(World& world, CollectableType type) {
    const char* name = PickupName(type);
    if (Template* t = world.Assets().Find<Template>(name)) return Ref<Template>(t);
    auto* t = world.Assets().Create<Template>(name);
    // The callback outlives this call and runs for an instance, so it takes `type` by value and
    // gets the world from the root it is given instead of capturing `world`.
    t->build = [type](Node& root) {
        World& w = root.GetWorld();
        // The look comes first because the spin turns the root's first child; a node created under
        // the root before it would spin in its place.
        BuildLook(w, root, type);
        auto* pickup = root.AddComponent<FlyingCollectables>();
        pickup->_type = type;
        pickup->_rotationSpeed = 220;
        // The channel is looked up when an instance is built, not when the template is made.
        // AddMowingAndRewards creates it, so a pickup built before that call gets an empty
        // reference.
        pickup->_interact = Ref<VoidEvent>(w.Assets().Find<VoidEvent>(kCollectableInteract));
        // Must follow the FlyingCollectables component: the colliders are handed to that component
        // only if it is already on the root.
        AddPickupBody(root);
    };
    return Ref<Template>(t);
}

Ref<Template> MowingParticleTemplate(World& world) {
    constexpr const char* kName = "GrassMowingParticle";
    if (Template* t = world.Assets().Find<Template>(kName)) return Ref<Template>(t);
    auto* t = world.Assets().Create<Template>(kName);
    t->build = [](Node& root) {
        World& w = root.GetWorld();
        // Clippings: flat bits in the grass colour (the emission mesh tints them), thrown up and
        // forward, falling back quickly.
        auto* clippings = root.AddComponent<ParticleSystem>();
        clippings->main.startLifetime = MinMax(0.45f, 0.8f);
        clippings->main.startSpeed = MinMax(3.0f, 5.5f);
        clippings->main.startSize = MinMax(0.16f, 0.3f);
        clippings->main.startRotation = MinMax(0, 360);
        clippings->main.gravityModifier = 0.8f;
        // World space leaves the bits where they were thrown; in local space the whole cloud would
        // be dragged along with the moving mower.
        clippings->main.simulationSpace = ParticleSimulationSpace::World;
        // A bit lives 0.8 s at most, so the cap of 600 is reached only when more than 600 / 0.8 =
        // 750 bits a second are emitted.
        clippings->main.maxParticles = 600;
        // Nothing comes out by time alone. Both this system and the dust below stay empty until
        // something emits particles explicitly.
        clippings->emission.rateOverTime = 0;
        clippings->colorOverLifetime.enabled = true;
        clippings->colorOverLifetime.color = Gradient::FadeOut(0.7f);
        // Fine dust: smaller, lighter, slower to settle.
        Node* dustNode = w.CreateNode("Dust", &root);
        auto* dust = dustNode->AddComponent<ParticleSystem>();
        dust->main.startLifetime = MinMax(0.6f, 1.1f);
        dust->main.startSpeed = MinMax(1.0f, 2.0f);
        dust->main.startSize = MinMax(0.05f, 0.09f);
        dust->main.gravityModifier = 0.25f;
        dust->main.simulationSpace = ParticleSimulationSpace::World;
        dust->main.maxParticles = 300;
        dust->main.startColor = MinMaxColor(Color(1, 1, 0.85f, 0.8f));
        dust->emission.rateOverTime = 0;
        dust->colorOverLifetime.enabled = true;
        dust->colorOverLifetime.color = Gradient::FadeOut(0.4f);
    };
    return Ref<Template>(t);
}

void AddMowingAndRewards(World& world) {
    // Channels are created only when missing, so a channel that others already hold is kept and
    // their listeners stay connected to the same object.
    if (!world.Assets().Find<VoidEvent>(kCollectableInteract)) world.Assets().Create<VoidEvent>(kCollectableInteract);
    if (!world.Assets().Find<IntEvent>(kMoneyReceived)) world.Assets().Create<IntEvent>(kMoneyReceived);

    // Each field's grass volume tells the character when it stands in grass.
    FrustumCulling::OnTriggerCreated = [](Node& trigger) {
        // This hook is static, so it captures nothing and serves whichever world makes a trigger.
        // It must be in place before the fields create their grass volumes, since volumes made
        // earlier are not visited here. The test keeps a trigger from getting a second component.
        if (!trigger.GetComponent<InGrassTrigger>()) trigger.AddComponent<InGrassTrigger>();
    };

    world.Construct("MowerMount", [&](Node& n) {
        auto* mount = n.AddComponent<GrassMowerMount>();
        mount->_cutRadius = 1.1f;
        mount->_markers = 7;
        mount->_particleTemplate = MowingParticleTemplate(world);
    });

    // A ring of stars where the player finished the field, and over the character the number
    // of stars the ring is worth, floating up as the stars come out.
    Node* popupsNode = world.Construct("CurrencyPopups", [&](Node& n) {
        auto* popups = n.AddComponent<UICurrenciesHandler>();
        popups->_popup = CurrencyPopupTemplate(world);
        popups->_offset = Vector3(0, 3.5f, 0);
    });
    world.Construct("FieldCompleteReward", [&](Node& n) {
        auto* reward = n.AddComponent<FieldCompleteReward>();
        reward->_collectablePrefab = PickupTemplate(world, CollectableType::Star);
        reward->_amount = kRewardStars;
        // The popup node is constructed before the reward so that its handler can be captured
        // here. The Ref is tested at each call because the popup node may be gone by then, and a
        // total of zero or less shows no number.
        reward->onRewarded.AddListener([h = Ref<UICurrenciesHandler>(popupsNode->GetComponent<UICurrenciesHandler>())](std::int32_t total) {
            if (h && total > 0) h->SpawnPopup(total);
        });
        auto* listener = n.AddComponent<IntListener>();
        // Unlike the two channels at the top of this function, this one is only looked up, so it
        // must already be in the assets when the scene is set up.
        listener->SetGameEvent(world.Assets().Find<IntEvent>(channels::kFieldCompleted));
        listener->Response().AddListener([r = Ref<FieldCompleteReward>(reward)](const std::int32_t& level) {
            if (r) r->OnFieldCompleted(level);
        });
    });

    world.Construct("OverlayCamera", [](Node& n) { n.AddComponent<OverlayCamera>(); });
}

Ref<Template> CurrencyPopupTemplate(World& world) {
    constexpr const char* kName = "CurrencyPopup";
    if (Template* t = world.Assets().Find<Template>(kName)) return Ref<Template>(t);
    auto* t = world.Assets().Create<Template>(kName);
    t->build = [](Node& root) {
        World& w = root.GetWorld();
        const UISprites& sprites = GetUISprites(w);
        // A world-space canvas of 260 x 110 units at 1/60 of a unit each: 4.3 x 1.8 in the world,
        // readable from the game camera without reaching across half the screen.
        auto* canvas = root.AddComponent<Canvas>();
        canvas->renderMode = RenderMode::WorldSpace;
        auto* rt = root.GetComponent<RectTransform>();
        // The root must have exactly one RectTransform, so one is added only if the canvas did not
        // bring its own.
        if (!rt) rt = root.AddComponent<RectTransform>();
        rt->sizeDelta = Vector2(260, 110);
        root.SetLocalScale(Vector3(1.0f / 60.0f));

        Node* iconNode = w.CreateNode("Icon", &root);
        auto* iconRt = iconNode->AddComponent<RectTransform>();
        iconRt->Anchor(Vector2(0, 0.5f), Vector2(100, 100), Vector2(0, 0), Vector2(0, 0.5f));
        auto* icon = iconNode->AddComponent<Image>();
        icon->sprite = sprites.star;
        icon->preserveAspect = true;
        icon->raycastTarget = false;

        Node* labelNode = w.CreateNode("Value", &root);
        auto* labelRt = labelNode->AddComponent<RectTransform>();
        // The icon is 100 wide at the left edge and this label 160 at the right edge. Together
        // they fill the canvas width of 260 without overlapping, so a change to one width must be
        // matched in the other or in sizeDelta.
        labelRt->Anchor(Vector2(1, 0.5f), Vector2(160, 110), Vector2(0, 0), Vector2(1, 0.5f));
        auto* label = labelNode->AddComponent<Text>();
        label->text = "+0";
        label->fontSize = 84;
        label->fontStyle = FontStyle::Bold;
        label->alignment = TextAnchor::MiddleLeft;
        label->wrap = false;
        label->color = Color(1, 0.93f, 0.35f, 1);
        label->effect = Text::Effect::Outline;
        label->effectColor = Color(0.12f, 0.17f, 0.28f, 0.9f);
        label->effectDistance = Vector2(4, -4);

        auto* popup = root.AddComponent<UICurrencyPopup>();
        popup->_valueLbl = Ref<Text>(label);
        popup->_sprite = Ref<Image>(icon);
        // Opacity falls in a straight line from 1 at the start to 0 at the end, so halfway through
        // the popup is at 0.5.
        popup->_alphaCurve = Curve::Linear(0, 1, 1, 0);
    };
    return Ref<Template>(t);
}

void AddPickupBody(Node& root) {
    auto* body = root.AddComponent<Rigidbody>();
    body->SetMass(1);
    body->SetDrag(0.5f);
    auto* solid = root.AddComponent<SphereCollider>();
    solid->SetRadius(0.25f);
    solid->SetEnabled(false);
    auto* trigger = root.AddComponent<SphereCollider>();
    trigger->SetTrigger(true);
    trigger->SetRadius(0.8f);
    trigger->SetEnabled(false);
    // Without a FlyingCollectables on the root the body and colliders are still added, but nothing
    // is given references to them.
    if (auto* pickup = root.GetComponent<FlyingCollectables>()) {
        pickup->_collider = Ref<Collider>(solid);
        pickup->_trigger = Ref<Collider>(trigger);
    }
}

}  // namespace gr::content::collectables
