#include "content/hud/HudContent.h"

#include "content/collectables/CollectablesContent.h"
#include "content/game/GameChannels.h"
#include "content/ui_showcase/UISprites.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/collectables/UICollectableCounter.h"
#include "game/collectables/UICounterHandler.h"
#include "game/collectables/UIFlyingMoneysHandler.h"
#include "game/core/GameEventListener.h"
#include "game/ui/UIFPSCount.h"
#include "game/hud/UICompleteHandler.h"
#include "game/hud/UILevelCounter.h"
#include "game/hud/UILocationsHandler.h"
#include "game/hud/UIMowedGrassSlider.h"
#include "game/ui/UIPopUp.h"

#include <cmath>
#include <functional>
#include <string>

namespace gr::content::hud {

namespace {

const Color kPill = Colors::FromHex(0x1E2B47, 0.55f);
const Color kOutline = Colors::FromHex(0x1E2B47, 0.85f);
const Color kGreen = Colors::FromHex(0x52D16A);
const Color kGreenDark = Colors::FromHex(0x2E9E4A);
const Color kCream = Colors::FromHex(0xFFF8EC);

// The layout, in canvas units of a screen 1080 wide (the scaler matches the width, so a taller
// phone only adds room below). Three rows at the top: the stars and the level number between the
// stars and the money, the vegetables under the stars, then the mowing bar, where the locations
// map comes down while the bar fades. The field-complete banner sits below all of them.
constexpr float kMargin = 40;
constexpr float kRowHeight = 84;
constexpr float kRowGap = 24;
constexpr float kCounterWidth = 260;
const Vector2 kCounterSize(kCounterWidth, kRowHeight);
constexpr float kIconSize = 100;
constexpr float kIconOverhang = kIconSize / 2 - 20;  // how far an icon reaches left of its pill
constexpr float kTop = 36;
constexpr float kRow2 = kTop + kRowHeight + kRowGap;
constexpr float kBarTop = kRow2 + kRowHeight + kRowGap + 8;
constexpr float kMapHeight = 300;
// The map is drawn at this scale: down in its place it ends above the SAW button (the top of its
// "+" badge is 526 from the top of a 1920 high screen), with room to spare.
constexpr float kMapScale = 0.8f;
constexpr float kSoundButton = 110;
// The field-complete banner holds between the ITEMS button at the left edge and the SAW button
// at the right (their inner edges are 175 and 905 of the 1080 wide screen).
const Vector2 kBannerSize(700, 170);
// The level number fills the room left between the two counters of the top row.
constexpr float kLevelWidth = 1080 - 2 * (kMargin + kIconOverhang + kCounterWidth) - 2 * kRowGap - 2 * kIconOverhang;

// The largest font size (at most `size`) at which `text` fits on one line in `width`.
float FitFontSize(Text& label, const std::string& text, float size, float width) {
    const std::string kept = label.text;
    label.text = text;
    label.fontSize = size;
    const float w = label.preferredWidth();
    if (w > width && w > 0) label.fontSize = std::floor(size * width / w);
    label.text = kept;
    return label.fontSize;
}

struct Builder {
    World& world;
    const UISprites& s;

    RectTransform* Rect(Node* parent, const std::string& name, Vector2 anchor, Vector2 size, Vector2 pos = Vector2(0), Vector2 pivot = Vector2(0.5f)) {
        Node* n = world.CreateNode(name, parent);
        auto* rt = n->AddComponent<RectTransform>();
        rt->Anchor(anchor, size, pos, pivot);
        return rt;
    }
    RectTransform* Fill(Node* parent, const std::string& name, Vector2 insetMin = Vector2(0), Vector2 insetMax = Vector2(0)) {
        Node* n = world.CreateNode(name, parent);
        auto* rt = n->AddComponent<RectTransform>();
        rt->Stretch(insetMin, insetMax);
        return rt;
    }
    // HUD graphics never take a touch: the joystick gets every finger outside dialogues.
    Image* Img(RectTransform* rt, Sprite* sprite, Color c, bool sliced = false) {
        auto* img = rt->node().AddComponent<Image>();
        img->sprite = sprite;
        img->color = c;
        img->type = sliced ? Image::Type::Sliced : Image::Type::Simple;
        img->raycastTarget = false;
        return img;
    }
    Text* Label(RectTransform* rt, const std::string& text, float size, Color c = Color(1, 1, 1, 1)) {
        auto* t = rt->node().AddComponent<Text>();
        t->text = text;
        t->fontSize = size;
        t->color = c;
        t->fontStyle = FontStyle::Bold;
        t->alignment = TextAnchor::MiddleCenter;
        t->wrap = false;
        t->effect = Text::Effect::Outline;
        t->effectColor = kOutline;
        t->effectDistance = Vector2(3, -3);
        return t;
    }
    // A dark pill with the icon over its left end and the amount; registered under its name so
    // that pickups find it.
    RectTransform* Counter(Node* parent, const char* name, Sprite* icon, Vector2 anchor, Vector2 pos, Vector2 pivot) {
        auto* pill = Rect(parent, name, anchor, kCounterSize, pos, pivot);
        Img(pill, s.panelSmall, kPill, true)->pixelsPerUnitMultiplier = 0.6f;
        Img(Rect(&pill->node(), "Icon", Vector2(0, 0.5f), Vector2(kIconSize), Vector2(20, 0)), icon, Color(1, 1, 1, 1))->preserveAspect = true;
        Label(Fill(&pill->node(), "Amount", Vector2(80, 0), Vector2(20, 0)), "", 46);
        pill->node().AddComponent<UICollectableCounter>();
        UISystem::Of(world).RegisterElement(name, pill);
        return pill;
    }
};

template <class L, class E, class F>
void Listen(World& world, Node& node, const char* channel, F response) {
    auto* listener = node.AddComponent<L>();
    listener->SetGameEvent(world.Assets().Find<E>(channel));
    listener->Response().AddListener(std::move(response));
}

// Counter label answering a currency channel.
void ListenCounter(World& world, RectTransform* counter, const char* channel) {
    Ref<UICollectableCounter> c(counter->node().GetComponent<UICollectableCounter>());
    Listen<IntListener, IntEvent>(world, counter->node(), channel, [c](const std::int32_t& v) {
        if (c) c->OnCollected(v);
    });
}

}  // namespace

Node* BuildHud(World& world) {
    const UISprites& sprites = GetUISprites(world);
    Builder b{world, sprites};
    Node* hud = world.Construct("HUD", [&](Node& root) {
        root.AddComponent<RectTransform>();
        root.AddComponent<Canvas>()->sortingOrder = kHudSortingOrder;
        root.AddComponent<CanvasScaler>()->matchWidthOrHeight = 0;
        Node* r = &root;

        // Money stays in view at the top right; stars and vegetables slide in from the left
        // while pickups fly to them.
        auto* money = b.Counter(r, "MoneyCounter", sprites.coin, Vector2(1, 1), Vector2(-kMargin, -kTop), Vector2(1, 1));
        ListenCounter(world, money, channels::kMoneyCollect);
        const Vector2 panelSize(kCounterSize.x, kRow2 - kTop + kRowHeight);
        auto* panel = b.Rect(r, "CollectablesPanel", Vector2(0, 1), panelSize, Vector2(kMargin + kIconOverhang + panelSize.x / 2, -kTop),
                             Vector2(0.5f, 1));
        auto* stars = b.Counter(&panel->node(), "StarsCounter", sprites.star, Vector2(0, 1), Vector2(0, 0), Vector2(0, 1));
        ListenCounter(world, stars, channels::kStarCollect);
        auto* vegetables = b.Counter(&panel->node(), "VegetablesCounter", sprites.carrot, Vector2(0, 1), Vector2(0, -(kRow2 - kTop)), Vector2(0, 1));
        ListenCounter(world, vegetables, channels::kVegetableCollect);
        auto* counterHandler = panel->node().AddComponent<UICounterHandler>();
        Listen<VoidListener, VoidEvent>(world, panel->node(), collectables::kCollectableInteract,
                                        [h = Ref<UICounterHandler>(counterHandler)](const Void&) {
                                            if (h) h->OnCollectableInteract();
                                        });

        // Level number between the counters, and the mowing bar under the rows.
        auto* level = b.Rect(r, "LevelCounter", Vector2(0.5f, 1), Vector2(kLevelWidth, kRowHeight), Vector2(0, -kTop), Vector2(0.5f, 1));
        Text* levelLabel = b.Label(b.Fill(&level->node(), "Label"), "LEVEL 1", 58);
        // Room for four digits.
        FitFontSize(*levelLabel, "LEVEL 8888", 58, kLevelWidth - 20);
        level->node().AddComponent<UICollectableCounter>();
        auto* levelCounter = level->node().AddComponent<UILevelCounter>();
        // The label's designed text is the prefix the counter puts before the number.
        levelLabel->text = "LEVEL ";

        auto* barGroup = b.Rect(r, "MowedBar", Vector2(0.5f, 1), Vector2(760, 56), Vector2(0, -kBarTop), Vector2(0.5f, 1));
        auto* barAlpha = barGroup->node().AddComponent<CanvasGroup>();
        barAlpha->blocksRaycasts = false;
        auto* bar = b.Fill(&barGroup->node(), "Slider");
        b.Img(bar, sprites.panelSmall, kPill, true)->pixelsPerUnitMultiplier = 0.9f;
        auto* fillArea = b.Fill(&bar->node(), "Fill Area", Vector2(8, 8), Vector2(8, 8));
        auto* fill = b.Fill(&fillArea->node(), "Fill");
        b.Img(fill, sprites.panelSmall, kGreen, true)->pixelsPerUnitMultiplier = 1.2f;
        b.Img(b.Fill(&fill->node(), "Gloss", Vector2(10, 20), Vector2(10, 5)), sprites.panelSmall, Color(1, 1, 1, 0.3f), true)->pixelsPerUnitMultiplier = 2.5f;
        auto* slider = bar->node().AddComponent<Slider>();
        slider->fillRect = Ref<RectTransform>(fill);
        slider->interactable = false;
        slider->transition = Selectable::Transition::None;
        slider->SetValueWithoutNotify(0);
        auto* mowed = barGroup->node().AddComponent<UIMowedGrassSlider>();

        // The locations map: after each completion it comes down in the bar's place (the bar
        // fades meanwhile), out of a window that hides it while it waits above, so it never
        // passes over the counters.
        const Vector2 mapSize(1080 - 2 * kMargin, kMapHeight);
        auto* mapArea = b.Rect(r, "LocationsArea", Vector2(0.5f, 1), mapSize * kMapScale, Vector2(0, -kBarTop + 8), Vector2(0.5f, 1));
        mapArea->node().AddComponent<RectMask>();
        auto* mapGroupRt = b.Rect(&mapArea->node(), "LocationsMap", Vector2(0.5f, 1), mapSize, Vector2(0, 0), Vector2(0.5f, 1));
        mapGroupRt->node().SetLocalScale(Vector3(kMapScale, kMapScale, 1));
        auto* mapGroup = mapGroupRt->node().AddComponent<CanvasGroup>();
        mapGroup->blocksRaycasts = false;
        b.Img(b.Fill(&mapGroupRt->node(), "Back"), sprites.panel, Colors::FromHex(0x2B3A5C, 0.85f), true);
        auto* label = b.Label(b.Rect(&mapGroupRt->node(), "LocationName", Vector2(0.5f, 0), Vector2(640, 64), Vector2(0, 56)), "", 50, kCream);
        auto* current = b.Img(b.Rect(&mapGroupRt->node(), "Current", Vector2(0, 0.5f), Vector2(140, 140), Vector2(120, 24)), sprites.carrot, Color(1, 1, 1, 1));
        current->preserveAspect = true;
        auto* next = b.Img(b.Rect(&mapGroupRt->node(), "Next", Vector2(1, 0.5f), Vector2(140, 140), Vector2(-120, 24)), sprites.paw, Color(1, 1, 1, 1));
        next->preserveAspect = true;
        auto* moving = b.Img(b.Rect(&mapGroupRt->node(), "Switch", Vector2(1, 0.5f), Vector2(140, 140), Vector2(-120, 24)), sprites.paw, Color(1, 1, 1, 1));
        moving->preserveAspect = true;
        moving->node().SetActive(false);
        auto* dotsRt = b.Rect(&mapGroupRt->node(), "Levels", Vector2(0.5f, 0.5f), Vector2(480, 90), Vector2(0, 24));
        auto* dots = dotsRt->node().AddComponent<CanvasGroup>();
        auto* locations = mapGroupRt->node().AddComponent<UILocationsHandler>();
        for (int i = 0; i < UILocationsHandler::kLevelsPerLocation; ++i) {
            auto* holder = b.Rect(&dotsRt->node(), "Dot" + std::to_string(i), Vector2(0.1f + 0.2f * i, 0.5f), Vector2(60, 60));
            b.Img(b.Fill(&holder->node(), "Ring"), sprites.circle, Color(1, 1, 1, 0.85f));
            auto* dot = b.Img(b.Fill(&holder->node(), "Fill", Vector2(8), Vector2(8)), sprites.circle, Color(0, 1, 0, 0));
            locations->_dots.emplace_back(dot);
        }
        locations->_slider = Ref<CanvasGroup>(barAlpha);
        locations->_locationsCanvas = Ref<CanvasGroup>(mapGroup);
        locations->_levelsCanvas = Ref<CanvasGroup>(dots);
        locations->_locationLabel = Ref<Text>(label);
        locations->_currentLocation = Ref<Image>(current);
        locations->_nextLocation = Ref<Image>(next);
        locations->_switchLocation = Ref<Image>(moving);
        locations->_locationsNames = {"Green Meadows", "Pet Valley", "Royal Gardens"};
        locations->_locationsSpites = {Ref<Sprite>(sprites.carrot), Ref<Sprite>(sprites.paw), Ref<Sprite>(sprites.crown)};

        // The field-complete pop-up with a burst of stars, below the map; its title shrinks to
        // fit the banner.
        auto* popup = b.Rect(r, "FieldComplete", Vector2(0.5f, 0.6f), kBannerSize);
        b.Img(b.Fill(&popup->node(), "Base"), sprites.panel, kGreenDark, true);
        b.Img(b.Fill(&popup->node(), "Face", Vector2(0, 12), Vector2(0, 0)), sprites.panel, kGreen, true);
        Text* title = b.Label(b.Fill(&popup->node(), "Title", Vector2(0, 12), Vector2(0, 0)), "FIELD COMPLETE!", 76);
        FitFontSize(*title, title->text, 76, kBannerSize.x - 60);
        auto* complete = popup->node().AddComponent<UICompleteHandler>();
        Node* sparkle = world.CreateNode("Sparkle", &popup->node());
        sparkle->AddComponent<RectTransform>()->Stretch();
        for (auto [x, y, size] : {std::tuple{-0.04f, 0.95f, 100.0f}, {1.03f, 0.9f, 90.0f}, {0.12f, -0.1f, 70.0f}, {0.9f, -0.05f, 80.0f}, {0.5f, 1.15f, 90.0f}}) {
            auto* star = b.Rect(sparkle, "Star", Vector2(x, y), Vector2(size));
            b.Img(star, sprites.star, Color(1, 1, 1, 1))->preserveAspect = true;
            star->node().AddComponent<UIPopUp>()->_duration = 0.25f;
        }
        complete->_sparkle = Ref<Node>(sparkle);

        // Money packs flying to the money counter.
        auto* packs = b.Fill(r, "FlyingMoney");
        auto* moneys = packs->node().AddComponent<UIFlyingMoneysHandler>();
        for (int i = 0; i < 5; ++i) {
            auto* pack = b.Rect(&packs->node(), "Pack" + std::to_string(i), Vector2(0.5f, 0.5f), Vector2(110, 110),
                                Vector2(-160 + 80.0f * i, (i % 2) * 60.0f));
            b.Img(pack, sprites.coin, Color(1, 1, 1, 1))->preserveAspect = true;
            pack->node().SetActive(false);
            moneys->_moneysPacks.emplace_back(pack);
        }
        Listen<IntListener, IntEvent>(world, root, collectables::kMoneyReceived, [m = Ref<UIFlyingMoneysHandler>(moneys)](const std::int32_t& v) {
            if (m) m->OnMoneyReceived(v);
        });

        // Completion: the bar holds full, the pop-up plays, the level number moves on, the map
        // marks the level passed.
        Listen<IntListener, IntEvent>(world, root, channels::kFieldCompleted,
                                      [mowed = Ref<UIMowedGrassSlider>(mowed), complete = Ref<UICompleteHandler>(complete),
                                       levelCounter = Ref<UILevelCounter>(levelCounter), locations = Ref<UILocationsHandler>(locations)](const std::int32_t& level) {
                                          if (mowed) mowed->OnFieldCompleted(level);
                                          if (complete) complete->OnFieldComplete(level);
                                          if (levelCounter) levelCounter->OnLevelComplete(level);
                                          if (locations) locations->ShowLocationsUI(level);
                                      });

        // The settings corner, away from where a thumb steers: the sound toggle at the bottom
        // right (M on the keyboard), the frame rate at the bottom left (F shows and hides it).
        auto* soundRt = b.Rect(r, "SoundToggle", Vector2(1, 0), Vector2(kSoundButton), Vector2(-kMargin, kMargin), Vector2(1, 0));
        Image* soundFace = b.Img(soundRt, sprites.circle, kPill);
        soundFace->raycastTarget = true;
        b.Label(b.Fill(&soundRt->node(), "Note", Vector2(0, 6), Vector2(0, 0)), "\u266A", kSoundButton * 0.55f);
        auto* strike = b.Rect(&soundRt->node(), "Off", Vector2(0.5f), Vector2(kSoundButton * 0.9f, 10));
        strike->node().SetLocalEulerAngles(Vector3(0, 0, 45));
        b.Img(strike, sprites.panelSmall, Colors::FromHex(0xE8453C), true);
        auto* soundButton = soundRt->node().AddComponent<Button>();
        soundButton->targetGraphic = soundFace;
        auto* fpsRt = b.Rect(r, "FrameRate", Vector2(0, 0), Vector2(160, 60), Vector2(kMargin, kMargin), Vector2(0, 0));
        Text* fpsLabel = b.Label(fpsRt, "", 40);
        fpsLabel->alignment = TextAnchor::MiddleLeft;
        fpsRt->node().AddComponent<UIFPSCount>()->_text = Ref<Text>(fpsLabel);
        fpsRt->node().SetActive(false);
        auto* settings = root.AddComponent<UISetingsHandler>();
        settings->_soundOffMark = Ref<Node>(&strike->node());
        settings->_fpsDisplay = Ref<Node>(&fpsRt->node());
        soundButton->onClick.AddListener([h = Ref<UISetingsHandler>(settings)] {
            if (h) h->FlipSound();
        });
    });
    // The packs' handler waits switched off until money arrives.
    if (Node* packs = hud->FindChild("FlyingMoney")) packs->SetActive(false);
    return hud;
}

}  // namespace gr::content::hud
