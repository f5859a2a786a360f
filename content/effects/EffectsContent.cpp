#include "content/effects/EffectsContent.h"

#include "content/game/GameChannels.h"
#include "content/inventory/InventoryContent.h"
#include "content/player/PlayerParts.h"
#include "content/ui_showcase/UIBuilder.h"
#include "engine/core/Curve.h"
#include "engine/physics/Collider.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/core/GameEvent.h"
#include "game/core/GameEventListener.h"
#include "game/core/Layers.h"
#include "game/collectables/UICounterHandler.h"
#include "game/core/LevelManager.h"
#include "game/grass/GrassMower.h"
#include "game/player/CharacterControll.h"
#include "game/player/SawBonus.h"
#include "game/ui/FadeOutCarSparkle.h"
#include "game/ui/LightSplash.h"
#include "game/ui/UIBonusAvailable.h"
#include "game/ui/UISpin.h"

#include <cmath>
#include <numbers>
#include <string>

namespace gr::content::effects {

namespace {

const Color kGold = Colors::FromHex(0xFFC93A);
const Color kGoldDark = Colors::FromHex(0xC98A1E);
const Color kSteel = Colors::FromHex(0xD9DEE3);
const Color kInk = Colors::FromHex(0x1E2B47);

VoidEvent* Channel(World& world, const char* name) {
    if (auto* e = world.Assets().Find<VoidEvent>(name)) return e;
    return world.Assets().Create<VoidEvent>(name);
}

MaterialPtr BeamsMaterial(World& world, Color tint) {
    auto m = Material::Create("unlit_transparent");
    if (!m) return m;
    m->SetMainColor(tint);
    if (Sprite* beams = GetUISprites(world).beams) m->SetMainTexture(beams->texture);
    return m;
}

// One thrown saw: a flat toothed disc spinning about the vertical (steady against the world
// while its path curves), and a cutting volume under it that mows the current field.
Template* FlyingSawTemplate(World& world) {
    if (auto* t = world.Assets().Find<Template>("FlyingSaw")) return t;
    auto* t = world.Assets().Create<Template>("FlyingSaw");
    t->build = [](Node& root) {
        World& w = root.GetWorld();
        root.AddComponent<FlyingSaw>();
        // The blade's forward axis points up, so that its spin about forward turns it flat.
        Node* blade = w.CreateNode("Blade", &root);
        blade->SetLocalPosition(Vector3(0, 0.25f, 0));
        blade->SetLocalRotation(Math::FromToRotation(Math::kForward, Math::kUp));
        blade->AddComponent<UISpin>()->_speed = 720;
        Node* disc = player::Visual(w, *blade, "Disc", Primitives::Cylinder(0.55f, 0.06f, 28), kSteel);
        disc->SetLocalRotation(Math::FromToRotation(Math::kUp, Math::kForward));
        player::Visual(w, *disc, "Hub", Primitives::Cylinder(0.16f, 0.12f, 16), kGoldDark);
        for (int i = 0; i < 10; ++i) {
            const Quaternion q = Math::AngleAxis(36.0f * i, Math::kUp);
            Node* tooth = player::Visual(w, *disc, "Tooth", Primitives::Box(Vector3(0.16f, 0.05f, 0.2f)), Colors::FromHex(0x9AA3AB));
            tooth->SetLocalPosition(q * Vector3(0, 0, 0.6f));
            tooth->SetLocalRotation(q * Math::AngleAxis(25, Math::kUp));
        }
        // As the character's saw head: the sphere's lowest point stays above the ground.
        Node* cutter = w.CreateNode("Cutter", &root);
        cutter->SetLayer(Layers::kCutting);
        auto* sphere = cutter->AddComponent<SphereCollider>();
        sphere->SetTrigger(true);
        sphere->SetRadius(0.8f);
        sphere->SetCenter(Vector3(0, 0.5f, 0));
        cutter->AddComponent<GrassMower>();
    };
    return t;
}

}  // namespace

void LoadEffectsAssets(World& world) { Channel(world, kBonusActivated); }

RectTransform* AddRewardBeams(World& world, Node* parent, Vector2 anchor, Vector2 size, Vector2 pos, Color tint, float degreesPerSecond) {
    UIBuilder b{world, GetUISprites(world)};
    RectTransform* rt = b.Rect(parent, "Beams", anchor, size, pos);
    b.Img(rt, b.s.beams, tint);
    rt->node().AddComponent<UIBeamsRotation>()->_speed = degreesPerSecond;
    return rt;
}

void AddCarSparkle(World& world, Node& sparkle, float groundY) {
    auto* fade = sparkle.AddComponent<FadeOutCarSparkle>();
    const struct {
        const char* name;
        float size;
        int dir;
        Color tint;
    } layers[] = {{"GlowWide", 4.6f, 1, Colors::FromHex(0xFFB627)}, {"GlowNarrow", 3.2f, -2, Colors::FromHex(0xFFF0B0)}};
    for (int i = 0; i < 2; ++i) {
        Node* n = world.CreateNode(layers[i].name, &sparkle);
        // A hair apart, so that the two never fight over the same depth.
        n->SetLocalPosition(Vector3(0, groundY + 0.04f + 0.02f * i, 0));
        n->AddComponent<MeshFilter>()->mesh = Primitives::Plane(Vector2(layers[i].size));
        n->AddComponent<MeshRenderer>()->SetSharedMaterial(BeamsMaterial(world, layers[i].tint));
        n->AddComponent<FxRotation>()->dir = layers[i].dir;
        (i == 0 ? fade->fadeObj1 : fade->fadeObj2) = Ref<Node>(n);
    }
}

void AddCompletionSplash(World& world) {
    Node* sun = world.FindNode("Sun", true);
    Light* light = sun ? sun->GetComponent<Light>() : nullptr;
    if (!light) return;
    auto* splash = sun->AddComponent<LightSplash>();
    // A quick rise to a warm light, then back to the plain daylight over most of a second.
    splash->_curve = Curve(std::vector<CurveKey>{{0.0f, 1.0f}, {0.12f, 1.35f}, {0.3f, 1.3f}, {0.9f, 1.0f}});
    splash->_color = Colors::FromHex(0xFFC98A);
    splash->_light = Ref<Light>(light);
    auto* listener = sun->AddComponent<IntListener>();
    IntEvent* completed = world.Assets().Find<IntEvent>(channels::kFieldCompleted);
    listener->ListenTo(completed);
    listener->Response().AddListener([s = Ref<LightSplash>(splash)](const std::int32_t&) {
        if (s) s->Run();
    });
}

// Over the bonus button while it waits for its stars, and a tap there tells why nothing
// happens: the price under the button shakes and the stars counter comes in.
class BonusShortOfStars : public Component, public IPointerDownHandler {
public:
    static constexpr float kShakeSeconds = 0.4f;
    static constexpr float kShakeUnits = 14;
    Ref<RectTransform> price;

    void OnPointerDown(PointerEventData&) override {
        RectTransform* rt = price.Get();
        if (!rt) return;
        if (!_shaking) _rest = rt->anchoredPosition;
        _shaking = true;
        StopRoutine(_shake);
        _shake = StartRoutine(Shake());
        if (Node* counters = GetWorld().FindNode("CollectablesPanel"))
            if (auto* c = counters->GetComponent<UICounterHandler>()) c->OnCollectableInteract();
    }

    // Hidden mid-shake (the 25th star came in, or the buttons went away): the routine stops with
    // the node, so the price is put back here, or it would stay aside and the next shake would
    // take that as its place.
    void OnDisable() override { Settle(); }

private:
    // Three swings in real time, dying away; it ends where it rests.
    Routine Shake() {
        for (float t = 0; t < kShakeSeconds; t += Time::UnscaledDeltaTime()) {
            const float a = t / kShakeSeconds;
            if (RectTransform* rt = price.Get()) rt->anchoredPosition = _rest + Vector2(kShakeUnits * (1 - a) * std::sin(a * 6 * std::numbers::pi_v<float>), 0);
            co_await NextFrame();
        }
        Settle();
    }
    void Settle() {
        if (!_shaking) return;
        _shaking = false;
        if (RectTransform* rt = price.Get()) rt->anchoredPosition = _rest;
    }
    Vector2 _rest{0};
    bool _shaking = false;  // the price is away from _rest
    RoutineHandle _shake;
};

Node* AddBonusButton(World& world) {
    Node* canvas = world.FindNode(inventory::kPlayButtonsCanvas, true);
    if (!canvas) return nullptr;
    CharacterControll* character = world.FindObjectOfType<CharacterControll>(true);
    if (!character) return nullptr;
    Node* start = world.CreateNode(kSawBonusNode, &character->node());
    start->SetLocalPosition(Vector3(0));
    auto* bonus = start->AddComponent<SawBonus>();
    bonus->_sawPrefab = Ref<Template>(FlyingSawTemplate(world));

    UIBuilder b{world, GetUISprites(world)};
    // At the right edge in the column of the play buttons: under the saw and pet buttons (85 to
    // 415 above the middle) and the booster panel (130 below to 50 above), well above the sound
    // toggle, and away from the steering finger in the middle.
    RectTransform* rt = b.Rect(canvas, kBonusButton, Vector2(1, 0.5f), Vector2(150, 150), Vector2(-100, -270));
    RectTransform* glow = AddRewardBeams(world, &rt->node(), Vector2(0.5f), Vector2(300), Vector2(0, 6), Color(1, 0.92f, 0.55f, 0.9f), 40);
    glow->node().SetActive(false);
    b.Img(rt, b.s.panel, kGoldDark, true, true);
    Image* face = b.Img(b.Fill(&rt->node(), "Face", Vector2(0, 10), Vector2(0, 0)), b.s.panel, kGold, true);
    b.Img(b.Rect(&face->node(), "Icon", Vector2(0.5f), Vector2(92), Vector2(0, 12)), b.s.saw, Color::White())->preserveAspect = true;
    b.Outlined(b.Label(b.Rect(&face->node(), "Label", Vector2(0.5f, 0), Vector2(150, 40), Vector2(0, 18)), "BONUS", 28, Color::White()), kInk);
    // The price under the button: a star and the number.
    RectTransform* price = b.Rect(&rt->node(), "Price", Vector2(0.5f, 0), Vector2(116, 50), Vector2(0, -14));
    b.Img(price, b.s.panelSmall, Colors::FromHex(0x1E2B47, 0.8f), true);
    b.Img(b.Rect(&price->node(), "Star", Vector2(0, 0.5f), Vector2(44), Vector2(28, 1)), b.s.star, Color::White())->preserveAspect = true;
    b.Label(b.Rect(&price->node(), "Amount", Vector2(0, 0.5f), Vector2(60, 44), Vector2(80, 0)), std::to_string(kBonusPrice), 32, Color::White());

    // Drawn last, over the face: it takes the taps while the button cannot be used.
    Image* waiting = b.Img(b.Fill(&rt->node(), "ShortOfStars"), nullptr, Color(1, 1, 1, 0), false, true);
    waiting->node().AddComponent<BonusShortOfStars>()->price = Ref<RectTransform>(price);

    auto* button = rt->node().AddComponent<Button>();
    button->targetGraphic = face;
    button->interactable = false;
    auto* available = rt->node().AddComponent<UIBonusAvailable>();
    available->_button = Ref<Button>(button);
    IntEvent* stars = world.Assets().Find<IntEvent>(channels::kStarCollect);
    auto* listener = rt->node().AddComponent<IntListener>();
    listener->ListenTo(stars);
    listener->Response().AddListener(
        [a = Ref<UIBonusAvailable>(available), btn = Ref<Button>(button), g = Ref<Node>(&glow->node()), s = Ref<Node>(&waiting->node())](const std::int32_t& total) {
            if (a) a->OnStarCollect(total);
            if (g && btn) g->SetActive(btn->interactable);
            if (s && btn) s->SetActive(!btn->interactable);
        });
    button->onClick.AddListener([bonus = Ref<SawBonus>(bonus), played = Ref<VoidEvent>(Channel(world, kBonusActivated))] {
        LevelManager* manager = LevelManager::IsShuttingDown() ? nullptr : LevelManager::Instance();
        if (!manager || !bonus) return;
        manager->PayCollectables(CollectableType::Star, kBonusPrice, [bonus, played] {
            if (bonus) bonus->Activate();
            if (played) played->Raise();
        }, "");
    });
    return &rt->node();
}

}  // namespace gr::content::effects
