/*
 * Assembles the running loot boxes and the window that offers their reward. LootBoxTemplates
 * registers one template per look, and its build function puts the creature, the burst and the
 * dust under a root and hands them to a SlicingLootBox component. Boxes and window never refer to
 * each other: they meet through named VoidEvent channels in the world's assets. Both sides create
 * the channels that are absent, so either may be built first. A star or money channel then calls
 * the matching method of UILootBoxView, which holds one panel for each reward.
 */
#include "content/collectables/LootBoxContent.h"

#include "content/ads/AdsUI.h"
#include "content/effects/EffectsContent.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "game/collectables/SlicingLootBox.h"
#include "game/collectables/UILootBoxView.h"
#include "game/core/GameEventListener.h"
#include "game/core/Layers.h"
#include "game/player/PlayerInput.h"
#include "game/ui/UIDialogueHandler.h"

#include <cmath>

namespace gr::content::collectables {
namespace {

// Each call makes a new material, so parts that should share one must be given the same pointer,
// as the eyes and legs are. If Material::Create gives null, that null is passed on.
MaterialPtr Lit(const Color& c, const Color& glow = Color(0, 0, 0, 1)) {
    auto m = Material::Create("lit");
    if (m) {
        m->SetMainColor(c);
        m->SetColor("_EmissionColor", glow);
    }
    return m;
}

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

// One kind of box. The name is also the template's key in the assets, so two looks with the same
// name would end up as one template. The star flag picks the wings, the Fly state, the component
// and the channel.
struct BoxLook {
    const char* name;
    bool star;
    Color body, trim;
};

// The legs turn between -38 and 38 about x.
constexpr float kLegSwing = 38;

// Idle: a slow breath. Run: the legs swing in pairs and the body bobs. Fly: the wings flap and
// the legs tuck in.
AnimatorController* LootBoxController(World& world, bool star) {
    // Cached by kind, not by look: both star boxes share one controller and both money boxes the
    // other. The clip names carry the kind as well, which keeps the two sets apart in the assets.
    const std::string kName = star ? "LootBoxController:Star" : "LootBoxController:Money";
    if (auto* c = world.Assets().Find<AnimatorController>(kName)) return c;
    auto clip = [&](const char* name, float length) {
        auto* c = world.Assets().Create<AnimationClip>(std::string(star ? "LootBoxStar:" : "LootBoxMoney:") + name);
        c->length = length;
        return c;
    };
    AnimationClip* idle = clip("Idle", 1.6f);
    // One full sine per clip length, so the loop has no jump. At 0.4 s, s is 0.03: the body is
    // 1.03 wide and 0.97 high, which roughly keeps its volume.
    idle->AddProcedural("Body", TrackProperty::Scale, [](float t) {
        const float s = 0.03f * std::sin(t / 1.6f * 6.2831853f);
        return Vector4(1 + s, 1 - s, 1 + s, 0);
    });
    AnimationClip* run = clip("Run", 0.36f);
    for (int i = 0; i < 4; ++i) {
        // Legs 0 and 3 stand on one diagonal, 1 and 2 on the other, half a turn apart, as in a
        // trot. At 0.09 s the first pair is at 38 and the second at -38.
        const float phase = (i == 0 || i == 3) ? 0.0f : 3.14159265f;
        run->AddProcedural("Leg" + std::to_string(i), TrackProperty::Rotation, [phase](float t) {
            return Vector4(kLegSwing * std::sin(t / 0.36f * 6.2831853f + phase), 0, 0, 0);
        });
    }
    // The absolute value gives two bobs per stride, at 0.09 s and 0.27 s, one for each swing of
    // the leg pairs. The 0.62 matches the height BuildCreature gives the Body node.
    run->AddProcedural("Body", TrackProperty::Position, [](float t) {
        return Vector4(0, 0.62f + 0.08f * std::abs(std::sin(t / 0.36f * 6.2831853f)), 0, 0);
    });
    // Stays null for money boxes, so every use of it has to be behind the star test.
    AnimationClip* fly = star ? clip("Fly", 0.3f) : nullptr;
    if (star) for (int side : {0, 1})
        fly->AddProcedural(std::string("Body/Wing") + std::to_string(side), TrackProperty::Rotation, [side](float t) {
            // The wings are on opposite sides of the body, so opposite signs about z make them
            // rise and fall together.
            const float a = 35 * std::sin(t / 0.3f * 6.2831853f);
            return Vector4(0, 0, side ? a : -a, 0);
        });
    if (star) for (int i = 0; i < 4; ++i) fly->AddProcedural("Leg" + std::to_string(i), TrackProperty::Rotation, [](float) { return Vector4(-60, 0, 0, 0); });

    auto* c = world.Assets().Create<AnimatorController>(kName);
    // Both kinds get both parameters, but on a money box no transition reads Fly.
    c->AddBool("Run");
    c->AddBool("Fly");
    // Transitions name their target, so Idle can point at Run before that state is added.
    auto& sIdle = c->AddState("Idle", idle);
    sIdle.AddTransition("Run").If("Run").Duration(0.1f);
    sIdle.AddBehaviour<SMLootBoxIdle>();
    auto& sRun = c->AddState("Run", run);
    // Only the star boxes have wings to fly with.
    if (star) sRun.AddTransition("Fly").If("Fly").Duration(0.15f);
    sRun.AddTransition("Idle").IfNot("Run").Duration(0.1f);
    sRun.AddBehaviour<SMLootBoxRun>();
    if (star) {
        // Fly is entered from Run and left to Run. With both bools off, a flying box passes
        // through Run on its way to Idle.
        auto& sFly = c->AddState("Fly", fly);
        sFly.AddTransition("Run").IfNot("Fly").Duration(0.15f);
        sFly.AddBehaviour<SMLootBoxFly>();
    }
    c->defaultState = "Idle";
    return c;
}

// The intact creature: a chest-like body with a lid, two eyes and four stubby legs; star boxes
// carry a star on the lid and two wings.
Node* BuildCreature(World& w, Node& root, const BoxLook& look) {
    // The Animator sits on this node and the clips find their parts by path from it: "Body",
    // "Leg0" to "Leg3", "Body/Wing0" and "Body/Wing1". Renaming or moving one of these nodes cuts
    // it off from its track.
    Node* model = w.CreateNode("Model", &root);
    // The trim gives off 15 percent of its own colour, so a red of 0.48 glows at about 0.07.
    const MaterialPtr body = Lit(look.body), trim = Lit(look.trim, Color(look.trim.r * 0.15f, look.trim.g * 0.15f, look.trim.b * 0.15f, 1));
    const MaterialPtr dark = Lit(Colors::FromHex(0x2b2f33)), white = Lit(Colors::FromHex(0xffffff));
    Node* bodyNode = w.CreateNode("Body", model);
    bodyNode->SetLocalPosition(Vector3(0, 0.62f, 0));
    // With the body at 0.62 the chest reaches up to 0.995, and the lid starts at 0.98. The small
    // overlap leaves no gap between them.
    Visual(w, bodyNode, "Chest", Primitives::Box(Vector3(1.1f, 0.75f, 0.9f)), body, Vector3(0, 0, 0));
    Visual(w, bodyNode, "Lid", Primitives::Box(Vector3(1.2f, 0.28f, 1.0f)), trim, Vector3(0, 0.5f, 0));
    // Few parts: many boxes run on the road at once.
    Visual(w, bodyNode, "Lock", Primitives::Box(Vector3(0.2f, 0.22f, 0.1f)), Lit(Colors::FromHex(0xffd93b), Color(0.3f, 0.24f, 0, 1)),
           Vector3(0, 0.25f, 0.5f));
    (void)white;
    for (int side : {-1, 1}) Visual(w, bodyNode, "Eye", Primitives::Sphere(0.1f, 12, 8), dark, Vector3(0.3f * side, 0.05f, 0.45f));
    if (look.star) {
        const MaterialPtr gold = Lit(Colors::FromHex(0xffd93b), Color(0.35f, 0.28f, 0.02f, 1));
        // A cylinder with five sides, a flat pentagon, stands for the star.
        Visual(w, bodyNode, "Star", Primitives::Cylinder(0.3f, 0.1f, 5), gold, Vector3(0, 0.72f, 0));
        for (int side : {0, 1})
            Visual(w, bodyNode, ("Wing" + std::to_string(side)).c_str(), Primitives::Box(Vector3(0.6f, 0.06f, 0.4f)), Lit(Colors::FromHex(0xffffff)),
                   Vector3(side ? 0.85f : -0.85f, 0.3f, -0.1f));
    }
    // The legs hang under the model, not under Body, so the bobbing and breathing do not move
    // them. Odd numbers are at +x, and 0 and 1 are the front pair.
    for (int i = 0; i < 4; ++i) {
        Visual(w, model, ("Leg" + std::to_string(i)).c_str(), Primitives::Capsule(0.1f, 0.42f, 10, 3), dark,
               Vector3(i % 2 ? 0.36f : -0.36f, 0.22f, i < 2 ? 0.28f : -0.28f));
    }
    auto* animator = model->AddComponent<Animator>();
    animator->controller = Ref<AnimatorController>(LootBoxController(w, look.star));
    return model;
}

// The burst: the lid and planks scattered around and a cloud of confetti and coins or stars.
Node* BuildBurst(World& w, Node& root, const BoxLook& look) {
    Node* burst = w.CreateNode("Burst", &root);
    const MaterialPtr body = Lit(look.body), trim = Lit(look.trim);
    Visual(w, burst, "Lid", Primitives::Box(Vector3(1.2f, 0.2f, 1.0f)), trim, Vector3(0.9f, 0.1f, 0.4f), Vector3(0, 35, 12));
    Visual(w, burst, "PlankA", Primitives::Box(Vector3(1.0f, 0.12f, 0.35f)), body, Vector3(-0.8f, 0.06f, 0.2f), Vector3(0, -20, 0));

    // A trigger, so it blocks nothing, and it is off with the burst node until the box has burst.
    auto* sphere = burst->AddComponent<SphereCollider>();
    sphere->SetRadius(1.0f);
    sphere->SetTrigger(true);
    auto* confetti = burst->AddComponent<ParticleSystem>();
    confetti->main.duration = 1;
    confetti->main.loop = false;
    confetti->main.startLifetime = MinMax(0.8f, 1.4f);
    confetti->main.startSpeed = MinMax(5.0f, 9.0f);
    confetti->main.startSize = MinMax(0.15f, 0.3f);
    confetti->main.startRotation = MinMax(0, 360);
    confetti->main.gravityModifier = 0.9f;
    confetti->main.simulationSpace = ParticleSimulationSpace::World;
    confetti->main.startColor = MinMaxColor(look.star ? Colors::FromHex(0xffd93b) : Colors::FromHex(0xffc93c), look.trim);
    // With no steady rate and no loop, all the confetti comes from the single burst entry at time
    // 0.
    confetti->emission.rateOverTime = 0;
    confetti->emission.bursts = {ParticleBurst{0, 60, 1, 0}};
    confetti->shape.shapeType = ParticleShapeType::Cone;
    confetti->shape.angle = 40;
    confetti->shape.radius = 0.4f;
    // A turn of -90 about x takes the forward axis to up, so the confetti is thrown into the air.
    confetti->shape.rotation = Vector3(-90, 0, 0);
    confetti->colorOverLifetime.enabled = true;
    confetti->colorOverLifetime.color = Gradient::FadeOut(0.7f);
    burst->SetActive(false);
    return burst;
}

// A trail at the creature's heels. At 14 puffs a second living 0.4 to 0.7 s, about 6 to 10 are
// alive at once.
Node* BuildDust(World& w, Node& root) {
    Node* dust = w.CreateNode("Dust", &root);
    dust->SetLocalPosition(Vector3(0, 0.05f, -0.5f));
    auto* ps = dust->AddComponent<ParticleSystem>();
    ps->main.startLifetime = MinMax(0.4f, 0.7f);
    ps->main.startSpeed = MinMax(0.4f, 1.0f);
    ps->main.startSize = MinMax(0.2f, 0.4f);
    // Puffs stay where they were raised instead of travelling along with the running box.
    ps->main.simulationSpace = ParticleSimulationSpace::World;
    ps->main.startColor = MinMaxColor(Color(0.85f, 0.78f, 0.6f, 0.6f));
    ps->emission.rateOverTime = 14;
    ps->shape.shapeType = ParticleShapeType::Sphere;
    ps->shape.radius = 0.3f;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = Gradient::FadeOut(0.3f);
    dust->SetActive(false);
    return dust;
}

// Made once per world: a later call with the same look returns the template already in the assets.
Ref<Template> BoxTemplate(World& world, const BoxLook& look) {
    if (auto* t = world.Assets().Find<Template>(look.name)) return Ref<Template>(t);
    // The build function only looks these channels up, so they must exist before the first box is
    // made. Present ones are kept, since listeners may already be attached to them.
    for (const char* n : {kLootBoxStarOpen, kLootBoxMoneyOpen, kLootBoxExplosion})
        if (!world.Assets().Find<VoidEvent>(n)) world.Assets().Create<VoidEvent>(n);
    auto* t = world.Assets().Create<Template>(look.name);
    // Runs later, for each box made from the template. The look is therefore captured by value,
    // and the world is taken from the root.
    t->build = [look](Node& root) {
        World& w = root.GetWorld();
        Node* model = BuildCreature(w, root, look);
        Node* burst = BuildBurst(w, root, look);
        Node* dust = BuildDust(w, root);
        auto* mover = root.AddComponent<CharacterController>();
        // The height is twice the radius, so the capsule is a sphere from 0 to 1.4 above the root.
        // It rests on the ground and covers the lid, whose top is at 1.26.
        mover->SetRadius(0.7f);
        mover->SetHeight(1.4f);
        mover->SetCenter(Vector3(0, 0.7f, 0));
        SlicingLootBox* box = nullptr;
        if (look.star) {
            auto* star = root.AddComponent<SlicingLootBoxStar>();
            star->_flyHeightDestroy = 0.6f;
            box = star;
        } else {
            box = root.AddComponent<SlicingLootBoxMoney>();
        }
        // The fields from here on belong to the common base, so both kinds are wired alike.
        box->_defaultObject = Ref<Node>(model);
        box->_destroyObject = Ref<Node>(burst);
        box->_effectRun = Ref<Node>(dust);
        // A mask, not a layer index. The thrown saw's cutter is on this same layer.
        box->_sawLayer = Layers::Mask(Layers::kCutting);
        box->_eventViewOpen = Ref<VoidEvent>(w.Assets().Find<VoidEvent>(look.star ? kLootBoxStarOpen : kLootBoxMoneyOpen));
        box->_explosionEvent = Ref<VoidEvent>(w.Assets().Find<VoidEvent>(kLootBoxExplosion));
    };
    return Ref<Template>(t);
}

}  // namespace

// Callers rely on the order of the list, money and star in turn, so keep it when changing the
// looks.
std::vector<Ref<Template>> LootBoxTemplates(World& world) {
    static const BoxLook kLooks[] = {
        {"LootBox:MoneyGold", false, Colors::FromHex(0xC98A3D), Colors::FromHex(0x7A4A1E)},
        {"LootBox:StarBlue", true, Colors::FromHex(0x4AA8FF), Colors::FromHex(0x2D5FB8)},
        {"LootBox:MoneyGreen", false, Colors::FromHex(0x52C46A), Colors::FromHex(0x2E7E3E)},
        {"LootBox:StarPurple", true, Colors::FromHex(0xA77BFF), Colors::FromHex(0x6C45C9)},
    };
    std::vector<Ref<Template>> out;
    for (const BoxLook& look : kLooks) out.push_back(BoxTemplate(world, look));
    return out;
}

// Unlike the templates, nothing is cached: a second call would add another window and another pair
// of listeners.
Node* BuildLootBoxWindow(World& world) {
    using namespace ads;
    for (const char* n : {kLootBoxStarOpen, kLootBoxMoneyOpen, kLootBoxExplosion})
        if (!world.Assets().Find<VoidEvent>(n)) world.Assets().Create<VoidEvent>(n);
    Builder b{world, GetUISprites(world)};
    Window w = BuildWindow(b, "LootBoxWindow", Vector2(900, 1000));
    b.Header(w.panel, "You found a loot box!", Palette::kOrange, Palette::kOrangeDark, 780);
    auto* view = w.root->AddComponent<UILootBoxView>();
    auto* rewardHandler = w.root->AddComponent<UILootBoxRewardHandler>();
    view->_handler = Ref<UIDialogueHandler>(w.handler);
    rewardHandler->_handler = Ref<UIDialogueHandler>(w.handler);
    rewardHandler->_lootboxHandler = Ref<UILootBoxView>(view);
    // Looked up once, here. If the player is not in the scene yet, the view is left without its
    // input, so build the player first.
    if (PlayerInput* input = world.FindObjectOfType<PlayerInput>()) view->_playerInput = Ref<PlayerInput>(input);

    // A warm glow behind the reward, on a slowly turning sunburst.
    effects::AddRewardBeams(world, w.panel, Vector2(0.5f, 1), Vector2(720), Vector2(0, -380), Colors::FromHex(0xFFC94D, 0.75f));
    // Added after the beams and before the icons, with the same centre, so it lies between them:
    // beams 720 wide, glow 460, icon 300.
    b.Img(b.Rect(w.panel, "Glow", Vector2(0.5f, 1), Vector2(460, 460), Vector2(0, -380)), b.s.circle, Colors::FromHex(0xFFE3B0, 0.9f));

    struct PanelSpec {
        const char* name;
        Sprite* icon;
        CollectableType type;
        int amount;
    } specs[] = {{"StarsPanel", b.s.star, CollectableType::Star, kLootBoxStars}, {"MoneyPanel", b.s.coin, CollectableType::Money, kLootBoxMoney}};
    for (const PanelSpec& spec : specs) {
        // Both panels fill the same area and start switched off, so only one should be shown at a
        // time.
        auto* panelRt = b.Fill(w.panel, spec.name);
        auto* panel = panelRt->node().AddComponent<UILootBoxCollectable>();
        panel->_rewardAmount = spec.amount;
        panel->_collectableType = spec.type;
        panel->_lootboxHandler = Ref<UILootBoxView>(view);
        b.Img(b.Rect(&panelRt->node(), "Icon", Vector2(0.5f, 1), Vector2(300, 300), Vector2(0, -380)), spec.icon, Color(1, 1, 1, 1))->preserveAspect = true;
        auto* amount = b.Title(b.Rect(&panelRt->node(), "Amount", Vector2(0.5f, 1), Vector2(500, 120), Vector2(0, -600)), "0", 96, Palette::kOutline);
        amount->color = Colors::FromHex(0xFFD93B);
        panel->_rewardAmountLabel = Ref<Text>(amount);
        // The ad button, and the loading state shown in its place while no ad is ready.
        auto* buttonRoot = b.Rect(&panelRt->node(), "Claim", Vector2(0.5f, 0), Vector2(600, 150), Vector2(0, 250));
        // This is the parent of both the claim button and the loading bar, so switching it off
        // hides whichever is showing.
        panel->_button = Ref<Node>(&buttonRoot->node());
        Button* claim = b.ChunkyButton(&buttonRoot->node(), "ClaimButton", "Claim", Vector2(0.5f), Vector2(600, 150), Vector2(0), Palette::kGreen,
                                       Palette::kGreenDark);
        claim->node().tag = kChoiceTag;
        b.AdBadge(claim->node().FindChild("Face"), Vector2(70, 0));
        // The click passes no type or amount, as those were set on the panel above. The Ref is
        // tested because the handler may be gone by then.
        claim->onClick.AddListener([h = Ref<UILootBoxRewardHandler>(rewardHandler)] {
            if (h) h->OnRewardShow();
        });
        panel->_normalIconBtn = Ref<Node>(&claim->node());
        auto* loading = b.Rect(&buttonRoot->node(), "Loading", Vector2(0.5f), Vector2(600, 150));
        b.Img(loading, b.s.panel, Palette::kGrey, true);
        b.Label(b.Fill(&loading->node(), "Label"), "Loading ad...", 52, Color(1, 1, 1, 1))->wrap = false;
        panel->_loadingIcon = Ref<Node>(&loading->node());
        loading->node().SetActive(false);
        panelRt->node().SetActive(false);
        view->_collectablePanel.emplace_back(panel);
    }
    // "No, thanks" fades in late, under the claim button.
    auto* refuseRt = b.Rect(w.panel, "Refuse", Vector2(0.5f, 0), Vector2(420, 90), Vector2(0, 100));
    // One group fades the label and the touch area together.
    auto* refuseGroup = refuseRt->node().AddComponent<CanvasGroup>();
    auto* refuseLabel = b.Label(b.Fill(&refuseRt->node(), "Label"), "No, thanks", 44, Palette::kInkSoft, FontStyle::Normal);
    refuseLabel->wrap = false;
    // An invisible image that takes taps, so the whole 420 by 90 area works as the button and not
    // just the letters.
    b.Img(refuseRt, nullptr, Color(1, 1, 1, 0), false, true);
    auto* refuse = refuseRt->node().AddComponent<Button>();
    refuse->onClick.AddListener([h = Ref<UIDialogueHandler>(w.handler)] {
        if (h) h->Diasable();
    });
    view->_refuse = Ref<CanvasGroup>(refuseGroup);

    // Ties a channel to the view method that opens the matching panel. The method pointer is
    // captured by value because it outlives this call.
    auto listen = [&](const char* channel, void (UILootBoxView::*open)()) {
        // Each listener has a node of its own outside the window, which is switched off below and
        // would take listeners under it along.
        auto* l = world.CreateNode(std::string("Listen:") + channel)->AddComponent<VoidListener>();
        l->SetGameEvent(world.Assets().Find<VoidEvent>(channel));
        l->Response().AddListener([v = Ref<UILootBoxView>(view), open](const Void&) {
            if (UILootBoxView* view = v.Get()) (view->*open)();
        });
    };
    listen(kLootBoxStarOpen, &UILootBoxView::SetStarCollectable);
    listen(kLootBoxMoneyOpen, &UILootBoxView::SetMoneyCollectable);
    // Done last, once everything is wired. The window then waits, closed, for a channel to be
    // raised.
    w.root->SetActive(false);
    return w.root;
}

}  // namespace gr::content::collectables
