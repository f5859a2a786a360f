/*
 * Fills a scene with a camera and one canvas whose amounts, prices and levels are literals, so the
 * screen can be seen without any game state behind it. Builder makes the nodes, images and labels,
 * and the build function places them from top to bottom and attaches the few reactions: claiming a
 * reward, closing the dialogue, choosing a tab and scrolling. Order matters in places: the
 * counters must be registered before the claim button looks one up, and a panel's shadow must come
 * directly before the panel among its siblings.
 */
#include "content/ui_showcase/UIShowcase.h"

#include "content/ui_showcase/UISprites.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

#include <memory>
#include <string>
#include <vector>

namespace gr::content {

namespace {

// The palette of the game's screens.
namespace Palette {
const Color kInk = Colors::FromHex(0x34405A);
const Color kInkSoft = Colors::FromHex(0x66728C);
// The alpha of 0.55 lets the background show through the counters, the progress track and the
// price tags.
const Color kPill = Colors::FromHex(0x1E2B47, 0.55f);
const Color kGreen = Colors::FromHex(0x52D16A);
// The dark tones pair with the colour above them: the lighter one paints a button's or header's
// face, the darker one the base that shows below it.
const Color kGreenDark = Colors::FromHex(0x2E9E4A);
const Color kBlue = Colors::FromHex(0x4AA8FF);
const Color kBlueDark = Colors::FromHex(0x2D78D2);
const Color kOrange = Colors::FromHex(0xFF9F43);
const Color kOrangeDark = Colors::FromHex(0xE0762A);
const Color kCream = Colors::FromHex(0xFFF8EC);
const Color kOutline = Colors::FromHex(0x1E2B47, 0.85f);
}  // namespace Palette

// Holds references only, so the world and the sprite set must outlive it. Handlers that run after
// the build therefore capture nodes or Refs and not the builder.
struct Builder {
    World& world;
    const UISprites& s;

    // Places a box of fixed size: `anchor` is a fraction of the parent, with (0.5, 1) the middle
    // of its top edge, and `pos` the offset from there to the pivot. Y points up, so items hung
    // from the top have a negative y.
    RectTransform* Rect(Node* parent, const char* name, Vector2 anchor, Vector2 size, Vector2 pos = Vector2(0), Vector2 pivot = Vector2(0.5f)) {
        Node* n = world.CreateNode(name, parent);
        auto* rt = n->AddComponent<RectTransform>();
        rt->Anchor(anchor, size, pos, pivot);
        return rt;
    }
    // Stretches over the parent. Insets are positive distances inwards, left and bottom in
    // insetMin, right and top in insetMax: (0, 12) and (0, 0) leave a strip of 12 free at the
    // bottom.
    RectTransform* Fill(Node* parent, const char* name, Vector2 insetMin = Vector2(0), Vector2 insetMax = Vector2(0)) {
        Node* n = world.CreateNode(name, parent);
        auto* rt = n->AddComponent<RectTransform>();
        rt->Stretch(insetMin, insetMax);
        return rt;
    }
    // Writes raycastTarget every time, so an image is mere decoration unless the caller passes
    // `target`; a control needs at least one image that has it set.
    Image* Img(RectTransform* rt, Sprite* sprite, Color c, bool sliced = false, bool target = false) {
        auto* img = rt->node().AddComponent<Image>();
        img->sprite = sprite;
        img->color = c;
        img->type = sliced ? Image::Type::Sliced : Image::Type::Simple;
        img->raycastTarget = target;
        return img;
    }
    Text* Label(RectTransform* rt, const std::string& text, float size, Color c, FontStyle style = FontStyle::Bold,
                TextAnchor align = TextAnchor::MiddleCenter) {
        auto* t = rt->node().AddComponent<Text>();
        t->text = text;
        t->fontSize = size;
        t->color = c;
        t->fontStyle = style;
        t->alignment = align;
        return t;
    }
    // A panel with a soft drop shadow under it.
    Image* Panel(Node* parent, const char* name, Vector2 anchor, Vector2 size, Vector2 pos, Color c, Sprite* sprite = nullptr) {
        // The shadow is 30 larger on each side and 14 lower: a 900 by 660 panel gets one of 960 by
        // 720. It is made first so that it lies under the panel, and the dialogue's close handler
        // finds it by that position.
        auto* shadow = Rect(parent, "Shadow", anchor, size + Vector2(60, 60), pos + Vector2(0, -14));
        Img(shadow, s.shadow, Color(0, 0, 0, 0.35f), true);
        auto* rt = Rect(parent, name, anchor, size, pos);
        return Img(rt, sprite ? sprite : s.panel, c, true, true);
    }
    // A chunky button: a darker base under a lighter face, a gloss on top, a bold label.
    Button* ChunkyButton(Node* parent, const char* name, const std::string& text, Vector2 anchor, Vector2 size, Vector2 pos, Color face, Color base) {
        // The root's base image takes the touches, while face, gloss and label only decorate it.
        // For a height of 120 the face is 108 tall, the gloss covers it from 50.4 to 100, and the
        // label is 48 high.
        auto* root = Rect(parent, name, anchor, size, pos);
        auto* baseImg = Img(root, s.panel, base, true, true);
        baseImg->pixelsPerUnitMultiplier = 1.3f;
        auto* faceRt = Fill(&root->node(), "Face", Vector2(0, 12), Vector2(0, 0));
        auto* faceImg = Img(faceRt, s.panel, face, true);
        // The same multiplier as the base, so that the corners of the two layers match.
        faceImg->pixelsPerUnitMultiplier = 1.3f;
        auto* gloss = Fill(&faceRt->node(), "Gloss", Vector2(14, size.y * 0.42f), Vector2(14, 8));
        Img(gloss, s.panelSmall, Color(1, 1, 1, 0.22f), true);
        auto* labelRt = Fill(&faceRt->node(), "Label", Vector2(10, 4), Vector2(10, 0));
        auto* t = Label(labelRt, text, size.y * 0.4f, Color(1, 1, 1, 1));
        t->effect = Text::Effect::Shadow;
        // The text shadow is the base colour at 60 percent, which keeps it in the button's own
        // hue.
        t->effectColor = Color(base.r * 0.6f, base.g * 0.6f, base.b * 0.6f, 0.9f);
        t->effectDistance = Vector2(0, -4);
        auto* b = root->node().AddComponent<Button>();
        // State tints go to the face, so the darker base keeps its colour.
        b->targetGraphic = faceImg;
        return b;
    }
    // A currency counter: a dark pill with the icon over its left end and the amount.
    void Counter(Node* parent, const char* name, Sprite* icon, const std::string& amount, float x) {
        // `x` is a fraction of the parent's width, so the counters spread with the screen. The
        // pill's centre is 96 below the top; being 88 tall, it spans 52 to 140.
        auto* pill = Rect(parent, name, Vector2(x, 1), Vector2(300, 88), Vector2(0, -96));
        auto* bg = Img(pill, s.panelSmall, Palette::kPill, true, true);
        bg->pixelsPerUnitMultiplier = 0.6f;
        // The icon is larger than the pill: 112 against 88 makes it stand out 12 above and below,
        // and its centre at 36 puts it 20 past the left end.
        auto* iconRt = Rect(&pill->node(), "Icon", Vector2(0, 0.5f), Vector2(112, 112), Vector2(36, 0));
        Img(iconRt, icon, Color(1, 1, 1, 1))->preserveAspect = true;
        auto* labelRt = Fill(&pill->node(), "Amount", Vector2(88, 0), Vector2(64, 0));
        auto* t = Label(labelRt, amount, 44, Color(1, 1, 1, 1));
        // Keeps a long amount on one line in the 148 units left by the insets (300 - 88 - 64).
        t->wrap = false;
        t->effect = Text::Effect::Outline;
        t->effectColor = Palette::kOutline;
        t->effectDistance = Vector2(3, -3);
        // With the pivot on its right edge, the button ends 14 inside the pill whatever its own
        // width.
        auto* plusRt = Rect(&pill->node(), "Plus", Vector2(1, 0.5f), Vector2(58, 58), Vector2(-14, 0), Vector2(1, 0.5f));
        Img(plusRt, s.circle, Palette::kGreen, false, true);
        auto* plus = Label(Fill(&plusRt->node(), "Label", Vector2(0, 3), Vector2(0, 0)), "+", 50, Color(1, 1, 1, 1));
        plus->effect = Text::Effect::Shadow;
        plus->effectColor = Palette::kGreenDark;
        plus->effectDistance = Vector2(0, -3);
        // The node name doubles as the lookup key, so each counter needs a name of its own.
        UISystem::Of(world).RegisterElement(name, pill);
    }
};

// One row of the inventory table. The icon is a pointer to a member, so a row names a field of
// UISprites and is resolved against the sprite set when the slot is built. `price` may be null
// only for owned or locked rows, because an offered one is turned into a std::string.
struct SlotSpec {
    Sprite* UISprites::*icon;
    Color rarity;
    const char* price;
    int lockedLevel;  // 0: offered
    bool owned;
};

}  // namespace

void BuildUIShowcase(Scene& scene) {
    World& world = scene.GetWorld();
    const UISprites& sprites = GetUISprites(world);
    Builder b{world, sprites};

    world.Construct("Main Camera", [&](Node& n) {
        n.tag = "MainCamera";
        auto* cam = n.AddComponent<Camera>();
        cam->backgroundColor = Colors::FromHex(0x9FD8F5);
        n.SetPosition({0, 5, -10});
    });

    world.Construct("Canvas", [&](Node& root) {
        root.AddComponent<RectTransform>();
        root.AddComponent<Canvas>();
        // Portrait phones are 9:16 or taller: fitting the width keeps every row on screen and
        // gives a taller screen more room between the top and bottom groups.
        root.AddComponent<CanvasScaler>()->matchWidthOrHeight = 0;
        Node* r = &root;

        // Background: sky to meadow, with a few soft light blobs.
        b.Img(b.Fill(r, "Background"), sprites.gradient, Color(1, 1, 1, 1));
        // Positions are anchor fractions, so the blobs keep their places on any screen shape,
        // while their sizes stay fixed. Naming std::tuple in the first entry is enough to type the
        // braced ones after it.
        for (auto [x, y, size, a] : {std::tuple{0.15f, 0.78f, 520.0f, 0.25f}, {0.9f, 0.6f, 420.0f, 0.18f}, {0.3f, 0.25f, 600.0f, 0.14f}})
            b.Img(b.Rect(r, "Glow", Vector2(x, y), Vector2(size)), sprites.circle, Color(1, 1, 1, a));

        // Top bar: three counters.
        b.Counter(r, "StarsCounter", sprites.star, "345", 0.2f);
        // The claim handler finds this counter by name and reads its text with std::stoi, so the
        // amount must stay a plain number without separators.
        b.Counter(r, "MoneyCounter", sprites.coin, "8450", 0.5f);
        b.Counter(r, "VegetablesCounter", sprites.carrot, "27", 0.8f);

        // Level progress.
        auto* levelLabel = b.Label(b.Rect(r, "LevelLabel", Vector2(0.5f, 1), Vector2(600, 70), Vector2(0, -188)), "LEVEL 12", 52, Color(1, 1, 1, 1));
        levelLabel->effect = Text::Effect::Outline;
        levelLabel->effectColor = Palette::kOutline;
        levelLabel->effectDistance = Vector2(3.5f, -3.5f);
        auto* barRt = b.Rect(r, "ProgressBar", Vector2(0.5f, 1), Vector2(820, 58), Vector2(0, -252));
        auto* track = b.Img(barRt, sprites.panelSmall, Palette::kPill, true);
        track->pixelsPerUnitMultiplier = 0.9f;
        // An inset of 8 leaves the fill 804 by 42 inside the 820 by 58 track, and the track shows
        // as a rim around it.
        auto* fillArea = b.Fill(&barRt->node(), "Fill Area", Vector2(8, 8), Vector2(8, 8));
        auto* fill = b.Fill(&fillArea->node(), "Fill");
        b.Img(fill, sprites.panelSmall, Palette::kGreen, true)->pixelsPerUnitMultiplier = 1.2f;
        // A child of the fill and not of the bar, so the gloss follows the fill's width.
        b.Img(b.Fill(&fill->node(), "Gloss", Vector2(10, 22), Vector2(10, 5)), sprites.panelSmall, Color(1, 1, 1, 0.3f), true)->pixelsPerUnitMultiplier = 2.5f;
        auto* slider = barRt->node().AddComponent<Slider>();
        slider->fillRect = fill;
        // The slider serves as a display: it takes no input, and without a transition the disabled
        // state adds no tint.
        slider->interactable = false;
        slider->transition = Selectable::Transition::None;
        slider->SetValueWithoutNotify(0.65f);
        // This text is not tied to the slider; a change of the value above needs the same change
        // here.
        auto* pct = b.Label(b.Fill(&barRt->node(), "Percent"), "65%", 36, Color(1, 1, 1, 1));
        pct->effect = Text::Effect::Outline;
        pct->effectColor = Palette::kOutline;
        pct->effectDistance = Vector2(2.5f, -2.5f);

        // Reward dialogue.
        auto* dialog = b.Panel(r, "RewardDialogue", Vector2(0.5f, 1), Vector2(900, 660), Vector2(0, -720), Palette::kCream);
        // All that follows in the dialogue hangs below this node, so switching it off hides
        // everything except the shadow, which is a sibling.
        Node* d = &dialog->node();
        // Centred 30 above the panel's top edge and 120 tall, the header rises 90 over the edge
        // and reaches 30 below it.
        auto* header = b.Rect(d, "Header", Vector2(0.5f, 1), Vector2(760, 120), Vector2(0, 30));
        b.Img(b.Fill(&header->node(), "Base"), sprites.panel, Palette::kOrangeDark, true);
        b.Img(b.Fill(&header->node(), "Face", Vector2(0, 10), Vector2(0, 0)), sprites.panel, Palette::kOrange, true);
        auto* title = b.Label(b.Fill(&header->node(), "Title", Vector2(0, 10), Vector2(0, 0)), "Daily Reward", 64, Color(1, 1, 1, 1));
        title->effect = Text::Effect::Outline;
        title->effectColor = Colors::FromHex(0x9C4A12, 0.9f);
        title->effectDistance = Vector2(3.5f, -3.5f);

        // The reward itself: coins on a glowing disc, with the amount.
        auto* disc = b.Rect(d, "RewardDisc", Vector2(0.5f, 1), Vector2(190, 190), Vector2(-150, -190));
        b.Img(disc, sprites.circle, Colors::FromHex(0xFFE3B0));
        b.Img(b.Fill(&disc->node(), "Coin", Vector2(30), Vector2(30)), sprites.coin, Color(1, 1, 1, 1))->preserveAspect = true;
        auto* amount = b.Label(b.Rect(d, "Amount", Vector2(0.5f, 1), Vector2(300, 100), Vector2(120, -170)), "x 250", 72, Palette::kInk);
        amount->alignment = TextAnchor::MiddleLeft;
        auto* day = b.Label(b.Rect(d, "Day", Vector2(0.5f, 1), Vector2(300, 60), Vector2(120, -235)), "Day 3 of 7", 38, Palette::kInkSoft, FontStyle::Normal,
                            TextAnchor::MiddleLeft);
        (void)day;
        auto* body = b.Label(b.Rect(d, "Body", Vector2(0.5f, 1), Vector2(800, 120), Vector2(0, -350)),
                             "Come back every day for coins and stars. A full week doubles the prize!", 38, Palette::kInkSoft,
                             FontStyle::Normal);
        body->lineSpacing = 1.05f;

        // Toggle: a rounded box with a check, and its label.
        auto* toggleRt = b.Rect(d, "RemindToggle", Vector2(0.5f, 1), Vector2(560, 76), Vector2(0, -448));
        // A fully clear image across the whole row, there for touches and not for looks. It is
        // added without Img, which would switch raycastTarget off.
        toggleRt->node().AddComponent<Image>()->color = Color(1, 1, 1, 0);
        auto* box = b.Rect(&toggleRt->node(), "Box", Vector2(0, 0.5f), Vector2(72, 72), Vector2(36, 0));
        auto* boxImg = b.Img(box, sprites.panelSmall, Palette::kBlue, true);
        boxImg->pixelsPerUnitMultiplier = 1.6f;
        auto* check = b.Img(b.Fill(&box->node(), "Check", Vector2(12), Vector2(12)), sprites.check, Color(1, 1, 1, 1));
        b.Label(b.Rect(&toggleRt->node(), "Label", Vector2(0, 0.5f), Vector2(460, 72), Vector2(100, 0), Vector2(0, 0.5f)), "Remind me tomorrow", 40,
                Palette::kInk, FontStyle::Normal, TextAnchor::MiddleLeft);
        auto* toggle = toggleRt->node().AddComponent<Toggle>();
        // The check is the part that shows the on state, while the box behind it takes the state
        // tints.
        toggle->graphic = check;
        toggle->targetGraphic = boxImg;
        toggle->SetIsOnWithoutNotify(true);

        // Offsets of 190 either way with widths of 340 leave a gap of 40 between the two buttons.
        auto* later = b.ChunkyButton(d, "LaterButton", "Later", Vector2(0.5f, 0), Vector2(340, 120), Vector2(-190, 92), Palette::kBlue, Palette::kBlueDark);
        auto* claim = b.ChunkyButton(d, "ClaimButton", "Claim", Vector2(0.5f, 0), Vector2(340, 120), Vector2(190, 92), Palette::kGreen, Palette::kGreenDark);
        // Claiming pays into the money counter; either button closes the dialogue.
        Ref<Node> dialogNode = d;
        // Panel makes the shadow right before the panel itself, so it is the sibling one index
        // lower. A node inserted between them would be hidden in its place.
        Ref<Node> shadowNode = d->Parent()->Child(d->SiblingIndex() - 1);
        // Captured by value, because the handlers run long after this function's locals are gone.
        // Each Ref is tested in case its node has been destroyed. The nodes are only deactivated,
        // and nothing here brings them back.
        auto close = [dialogNode, shadowNode] {
            if (Node* n = dialogNode.Get()) n->SetActive(false);
            if (Node* n = shadowNode.Get()) n->SetActive(false);
        };
        later->onClick.AddListener(close);
        // Relies on two names set in Counter, the registered key and the child called \"Amount\";
        // the result is used without a test, so renaming either breaks the build of the screen.
        Ref<Text> money = UISystem::Of(world).FindElement("MoneyCounter")->node().Find("Amount")->GetComponent<Text>();
        claim->onClick.AddListener([money, close] {
            // The label itself holds the balance: \"8450\" becomes \"8700\". The 250 repeats the
            // amount written in the dialogue and must change with it.
            if (Text* t = money.Get()) t->text = std::to_string(std::stoi(t->text) + 250);
            close();
        });

        // Inventory: a tab strip over a scrolling grid of slots.
        auto* inv = b.Panel(r, "Inventory", Vector2(0.5f, 0), Vector2(1000, 800), Vector2(0, 440), Color(1, 1, 1, 0.94f));
        Node* iv = &inv->node();
        const char* tabs[] = {"Saws", "Pets", "Outfits"};
        struct Tab {
            Ref<Image> image;
            Ref<Text> label;
        };
        // Shared because `select` is created while the list is still empty and is then copied into
        // each tab's handler; all copies have to see the tabs added later.
        auto strip = std::make_shared<std::vector<Tab>>();
        // Shows tab i as the selected one.
        auto select = [strip](int i) {
            for (int k = 0; k < static_cast<int>(strip->size()); ++k) {
                Image* img = (*strip)[k].image.Get();
                Text* t = (*strip)[k].label.Get();
                if (!img || !t) continue;
                // Tabs are told apart by their position in the list, so they must be pushed in the
                // order of the indices their buttons pass.
                const bool active = k == i;
                img->color = active ? Palette::kOrange : Colors::FromHex(0xE4E8F0);
                t->color = active ? Color(1, 1, 1, 1) : Palette::kInkSoft;
                t->effect = active ? Text::Effect::Shadow : Text::Effect::None;
                t->effectColor = Colors::FromHex(0x9C4A12, 0.8f);
                t->effectDistance = Vector2(0, -3);
            }
        };
        for (int i = 0; i < 3; ++i) {
            // Centres fall at -310, 0 and 310; with a width of 290 that leaves gaps of 20.
            auto* tab = b.Rect(iv, "Tab", Vector2(0.5f, 1), Vector2(290, 96), Vector2(-310.0f + 310.0f * i, -70));
            auto* tabImg = b.Img(tab, sprites.panelSmall, Color(1, 1, 1, 1), true, true);
            tabImg->pixelsPerUnitMultiplier = 0.9f;
            auto* t = b.Label(b.Fill(&tab->node(), "Label"), tabs[i], 42, Palette::kInkSoft);
            strip->push_back({tabImg, t});
            auto* button = tab->node().AddComponent<Button>();
            // `select` colours the tab itself, and a state transition would compete with it.
            button->transition = Selectable::Transition::None;
            // Choosing a tab only recolours the strip; the slots below stay the same.
            button->onClick.AddListener([select, i] { select(i); });
        }
        // Has to follow the loop, since before it there are no tabs to colour.
        select(0);
        // The top inset of 140 clears the tabs, which end 118 below the panel's top. The view is
        // then 940 by 630.
        auto* viewRt = b.Fill(iv, "Viewport", Vector2(30, 30), Vector2(30, 140));
        viewRt->node().AddComponent<Image>()->color = Color(1, 1, 1, 0);
        viewRt->node().AddComponent<RectMask>();
        // Created with a point anchor, then re-anchored along the whole top edge: a size of 0
        // across now means the viewport's full width. The pivot at the top makes it grow
        // downwards.
        auto* content = b.Rect(&viewRt->node(), "Content", Vector2(0.5f, 1), Vector2(0, 0), Vector2(0, 0), Vector2(0.5f, 1));
        content->anchorMin = Vector2(0, 1);
        content->anchorMax = Vector2(1, 1);
        auto* grid = content->node().AddComponent<GridLayoutGroup>();
        // Three columns need 3 x 280 + 2 x 24 + 16 = 904 of the 940 available. Nine slots make
        // three rows, 3 x 300 + 2 x 26 + 16 = 968, which is more than the 630 in view and so
        // scrolls.
        grid->cellSize = Vector2(280, 300);
        grid->spacing = Vector2(24, 26);
        grid->padding = RectOffset{8, 8, 8, 8};
        grid->childAlignment = TextAnchor::UpperCenter;
        grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
        grid->constraintCount = 3;
        // The content starts with no height of its own; the fitter is there to size it from the
        // grid.
        content->node().AddComponent<ContentSizeFitter>();
        auto* scroll = viewRt->node().AddComponent<ScrollRect>();
        scroll->content = content;
        // A slim scroll indicator that follows the view.
        auto* trackRt = b.Rect(iv, "ScrollTrack", Vector2(1, 0), Vector2(10, 600), Vector2(-14, 30), Vector2(1, 0));
        b.Img(trackRt, sprites.panelSmall, Color(0, 0, 0, 0.08f), true)->pixelsPerUnitMultiplier = 5;
        auto* handleRt = b.Rect(&trackRt->node(), "Handle", Vector2(0.5f, 1), Vector2(10, 380), Vector2(0, 0), Vector2(0.5f, 1));
        b.Img(handleRt, sprites.panelSmall, Color(0, 0, 0, 0.22f), true)->pixelsPerUnitMultiplier = 5;
        // Maps the scroll position to the handle's travel of 220: 1 (top) gives 0, 0.5 gives -110,
        // 0 gives -220. The clamp keeps the handle on its track when the view is pulled past an
        // end. Both lengths repeat the sizes given above, and the handle's length is fixed, not
        // derived from the content.
        scroll->onValueChanged.AddListener([handleRt](Vector2 p) { handleRt->anchoredPosition.y = -(600 - 380) * (1 - Math::Clamp01(p.y)); });

        // One material shared by the images of every locked slot.
        auto grey = Material::Create("ui_grayscale");
        const Color common = Colors::FromHex(0x9FB3C8), rare = Colors::FromHex(0x4AA8FF), epic = Colors::FromHex(0xB36BFF),
                    legendary = Colors::FromHex(0xFFB020);
        // Rows fill the grid in this order, three to a line.
        const SlotSpec slots[] = {
            {&UISprites::saw, common, nullptr, 0, true},     {&UISprites::saw, rare, "450", 0, false},      {&UISprites::paw, epic, "1200", 0, false},
            {&UISprites::hat, common, "120", 0, false},      {&UISprites::crown, legendary, "2/3", 0, false}, {&UISprites::gem, epic, nullptr, 14, false},
            {&UISprites::paw, rare, nullptr, 18, false},     {&UISprites::hat, legendary, nullptr, 22, false}, {&UISprites::saw, legendary, nullptr, 30, false},
        };
        int index = 0;
        for (const SlotSpec& spec : slots) {
            auto* slot = b.Rect(&content->node(), "Slot", Vector2(0.5f), Vector2(280, 300));
            const bool locked = spec.lockedLevel > 0;
            // The base is the rarity colour at 72 percent with full alpha, seen as the 12 high
            // strip under the face.
            auto* base = b.Img(slot, sprites.panel, Color(spec.rarity.r * 0.72f, spec.rarity.g * 0.72f, spec.rarity.b * 0.72f, 1), true, true);
            base->pixelsPerUnitMultiplier = 1.4f;
            auto* faceRt = b.Fill(&slot->node(), "BG", Vector2(0, 12), Vector2(0, 0));
            auto* face = b.Img(faceRt, sprites.panel, spec.rarity, true);
            face->pixelsPerUnitMultiplier = 1.4f;
            // The bottom inset of 70 leaves room for the tag: centred at 40 and at most 58 tall,
            // it ends at 69.
            auto* inner = b.Img(b.Fill(&faceRt->node(), "Inner", Vector2(14, 70), Vector2(14, 14)), sprites.panel, Color(1, 1, 1, 0.35f), true);
            inner->pixelsPerUnitMultiplier = 1.8f;
            // The insets leave 180 by 158, and preserveAspect keeps the square sprite from being
            // widened to fill that.
            auto* icon = b.Img(b.Fill(&faceRt->node(), "Icon", Vector2(50, 96), Vector2(50, 34)), sprites.*(spec.icon), Color(1, 1, 1, 1));
            icon->preserveAspect = true;
            if (spec.owned) {
                auto* tag = b.Rect(&faceRt->node(), "Equipped", Vector2(0.5f, 0), Vector2(200, 54), Vector2(0, 40));
                b.Img(tag, sprites.panelSmall, Palette::kGreen, true)->pixelsPerUnitMultiplier = 1.2f;
                b.Label(b.Fill(&tag->node(), "Label"), "Equipped", 32, Color(1, 1, 1, 1));
            } else if (!locked) {
                auto* tag = b.Rect(&faceRt->node(), "Price", Vector2(0.5f, 0), Vector2(220, 58), Vector2(0, 40));
                b.Img(tag, sprites.panelSmall, Palette::kPill, true)->pixelsPerUnitMultiplier = 1.2f;
                // A slash marks a price counted in pieces: \"2/3\" gets the star, \"450\" the
                // coin.
                const bool pieces = std::string(spec.price).find('/') != std::string::npos;
                auto* coin = b.Rect(&tag->node(), "Currency", Vector2(0, 0.5f), Vector2(62, 62), Vector2(30, 0));
                b.Img(coin, pieces ? sprites.star : sprites.coin, Color(1, 1, 1, 1));
                auto* t = b.Label(b.Fill(&tag->node(), "Label", Vector2(56, 0), Vector2(12, 0)), spec.price, 38, Color(1, 1, 1, 1));
                t->effect = Text::Effect::Outline;
                t->effectColor = Palette::kOutline;
                t->effectDistance = Vector2(2.5f, -2.5f);
            } else {
                // A locked slot: every image grey, a lock and the level it opens at.
                for (Image* img : slot->node().GetComponentsInChildren<Image>(true)) img->material = grey;
                auto* lockRt = b.Rect(&faceRt->node(), "Lock", Vector2(0.5f, 0.5f), Vector2(110, 110), Vector2(0, 20));
                b.Img(lockRt, sprites.lock, Color(1, 1, 1, 1));
                auto* t = b.Label(b.Rect(&faceRt->node(), "Level", Vector2(0.5f, 0), Vector2(240, 60), Vector2(0, 40)),
                                  "Level " + std::to_string(spec.lockedLevel), 38, Color(1, 1, 1, 1));
                t->effect = Text::Effect::Outline;
                t->effectColor = Palette::kOutline;
                t->effectDistance = Vector2(2.5f, -2.5f);
            }
            auto* button = slot->node().AddComponent<Button>();
            button->targetGraphic = face;
            button->interactable = !locked;
            // White leaves the colours as they are, so a locked slot is not dimmed on top of being
            // grey.
            button->colors.disabledColor = Color(1, 1, 1, 1);
            ++index;
        }
    });
}

}  // namespace gr::content
