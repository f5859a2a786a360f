/*
 * Turns the ad network's overlay state into user-interface nodes on a canvas of its own. Sync is
 * the entry point: given an overlay it builds the nodes when they are absent, then rewrites their
 * rectangles, font sizes and texts from that overlay; given none it hides them. Build creates the
 * nodes without final positions, so its result is complete after the rest of Sync has run. The ad
 * card and the debugger share one node tree, and Sync switches between them by enabling and
 * disabling components.
 */
#include "engine/services/AdCardView.h"

#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cstdio>

namespace gr {
namespace {

const Color kBackdrop{0.07f, 0.11f, 0.15f, 1.0f};  // opaque: nothing of the game shows through
const Color kMeadow{0.38f, 0.74f, 0.31f, 1};
const Color kSun{1.0f, 0.83f, 0.25f, 1};
const Color kAction{0.98f, 0.55f, 0.16f, 1};
const Color kButton{0.2f, 0.24f, 0.28f, 0.95f};
const Color kWhite{1, 1, 1, 1};
const Color kDim{0.78f, 0.82f, 0.86f, 1};

// A child rectangle placed in canvas pixels from the bottom-left corner.
RectTransform* Place(World& world, Node* parent, const char* name) {
    Node* n = world.CreateNode(name, parent);
    auto* rt = n->AddComponent<RectTransform>();
    // Placeholder placement: Sync sets the real one through SetRect, except for the backdrop,
    // which Build stretches.
    rt->Anchor({0, 0}, {10, 10}, {0, 0}, Vector2{0, 0});
    return rt;
}

// Anchors and pivot sit at the parent's bottom-left corner, so the position is the lower corner
// and sizeDelta the full size: min (10, 20), max (110, 60) gives position (10, 20), size (100,
// 40). Coordinates are relative to the parent. A reversed rectangle collapses to zero size, and a
// null rt is skipped.
void SetRect(RectTransform* rt, Vector2 min, Vector2 max) {
    if (!rt) return;
    rt->anchorMin = rt->anchorMax = rt->pivot = Vector2(0);
    rt->anchoredPosition = min;
    rt->sizeDelta = glm::max(max - min, Vector2(0));
}

// The size is a starting value; Sync sets fontSize again from the screen or button size.
Text* Label(World& world, Node* parent, const char* name, float size, TextAnchor align, Color color, FontStyle style) {
    auto* rt = Place(world, parent, name);
    auto* t = rt->node().AddComponent<Text>();
    t->fontSize = size;
    t->alignment = align;
    t->color = color;
    t->fontStyle = style;
    t->effect = Text::Effect::Shadow;
    return t;
}

RectTransform* RectOf(const Ref<Text>& t) { return t ? t->GetComponent<RectTransform>() : nullptr; }
RectTransform* RectOf(const Ref<Image>& i) { return i ? i->GetComponent<RectTransform>() : nullptr; }

}  // namespace

void AdCardView::Build(World& world) {
    Node* root = world.CreateNode("Ad overlay");
    world.DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = kSortingOrder;
    auto* scaler = root->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;  // canvas units are pixels
    scaler->scaleFactor = 1;
    _root = root;

    auto* bg = Place(world, root, "Backdrop");
    bg->Stretch();
    _background = bg->node().AddComponent<Image>();
    _background->color = kBackdrop;
    _art = Place(world, root, "Art")->node().AddComponent<Image>();
    _art->color = kMeadow;
    // A child of the art, so Sync gives its rectangle relative to the art's lower-left corner, not
    // the screen's.
    _sun = Place(world, _art->GetNode(), "Sun")->node().AddComponent<Image>();
    _sun->color = kSun;
    _action = Place(world, root, "Action")->node().AddComponent<Image>();
    _action->color = kAction;
    _close = Place(world, root, "Close")->node().AddComponent<Image>();
    _close->color = kButton;

    _title = Label(world, root, "Title", 20, TextAnchor::UpperLeft, kDim, FontStyle::Normal);
    _headline = Label(world, root, "Headline", 40, TextAnchor::MiddleCenter, kWhite, FontStyle::Bold);
    _countdown = Label(world, _close->GetNode(), "Countdown", 30, TextAnchor::MiddleCenter, kWhite, FontStyle::Bold);
    _skipHint = Label(world, root, "Skip hint", 16, TextAnchor::UpperRight, kDim, FontStyle::Normal);
    _actionLabel = Label(world, _action->GetNode(), "Action label", 30, TextAnchor::MiddleCenter, kWhite, FontStyle::Bold);
    _lines = Label(world, root, "Debugger lines", 18, TextAnchor::UpperLeft, kWhite, FontStyle::Normal);
    _lines->effect = Text::Effect::None;
}

void AdCardView::Sync(World& world, const AdOverlay* overlay) {
    if (!overlay) {
        // Hiding keeps the nodes for the next overlay; the root is null here if nothing was built
        // yet.
        if (Node* r = _root.Get(); r && r->ActiveSelf()) r->SetActive(false);
        return;
    }
    // Empty on the first overlay or after something destroyed these nodes. What remains of the old
    // tree goes first, so that two overlays don't coexist.
    if (!_root || !_close || !_lines) {
        if (Node* old = _root.Get()) world.Destroy(old);
        Build(world);
    }
    Node* root = _root.Get();
    if (!root->ActiveSelf()) root->SetActive(true);
    root->SetAsLastSibling();

    const Vector2 screen = overlay->screen.max - overlay->screen.min;
    // The shorter side, so text keeps its size when the screen turns: 1080 by 1920 and 1920 by
    // 1080 both give 1080.
    const float unit = std::min(screen.x, screen.y);
    const bool ad = overlay->kind == AdOverlay::Kind::Ad;
    const auto& close = overlay->closeButton;
    const auto& action = overlay->actionButton;

    // The close spot: a countdown while the ad must be watched, then the close cross.
    SetRect(RectOf(_close), close.min, close.max);
    // The countdown is the button's child, so its rectangle starts at zero and spans the button's
    // size.
    SetRect(RectOf(_countdown), Vector2(0), close.max - close.min);
    _countdown->fontSize = 0.55f * (close.max.y - close.min.y);
    char buf[32];
    if (overlay->closeVisible) {
        _countdown->text = "X";
    } else {
        std::snprintf(buf, sizeof buf, "%d", overlay->countdown);
        _countdown->text = buf;
    }
    // Half transparent while neither closing nor skipping is offered.
    _close->color = overlay->closeVisible || overlay->skipVisible ? kButton : kButton.WithAlpha(0.5f);

    // Left of the close button: on a 1000 by 2000 screen with the button from (880, 1880) to (980,
    // 1980), the title spans (40, 1840) to (860, 1980).
    SetRect(RectOf(_title), {0.04f * screen.x, close.min.y - 0.02f * screen.y}, {close.min.x - 0.02f * screen.x, close.max.y});
    _title->fontSize = 0.04f * unit;
    _art->SetEnabled(ad);
    _sun->SetEnabled(ad);
    _action->SetEnabled(ad);
    _actionLabel->SetEnabled(ad);
    _headline->SetEnabled(ad);
    _skipHint->SetEnabled(ad && overlay->skipVisible);
    _lines->SetEnabled(!ad);
    if (ad) {
        // Texts are written in place, every frame of the card: they keep their room.
        _title->text.assign("Advertisement  ·  ").append(overlay->networkName);
        // The art fills the height between the action button and the close button, with gaps of 6%
        // and 8% of the screen height.
        const Vector2 artMin{0.08f * screen.x, action.max.y + 0.06f * screen.y};
        const Vector2 artMax{0.92f * screen.x, close.min.y - 0.08f * screen.y};
        SetRect(RectOf(_art), artMin, artMax);
        const float sun = 0.22f * (artMax.x - artMin.x);
        // A square inset by 0.3 of its side from the art's top-right corner: art 1000 wide gives a
        // side of 220 and a margin of 66.
        SetRect(RectOf(_sun), {artMax.x - artMin.x - 1.3f * sun, artMax.y - artMin.y - 1.3f * sun},
                {artMax.x - artMin.x - 0.3f * sun, artMax.y - artMin.y - 0.3f * sun});
        // The headline hangs from the root, not the art, so it takes the art's screen coordinates,
        // narrowed by 4% of the screen width per side.
        SetRect(RectOf(_headline), artMin + Vector2(0.04f * screen.x, 0), artMax - Vector2(0.04f * screen.x, 0));
        _headline->fontSize = 0.075f * unit;
        _headline->text = overlay->format == AdFormat::Rewarded ? "Watch to the end\nto earn your reward" : "Greener lawns,\nfaster blades!";
        SetRect(RectOf(_action), action.min, action.max);
        SetRect(RectOf(_actionLabel), Vector2(0), action.max - action.min);
        _actionLabel->fontSize = 0.5f * (action.max.y - action.min.y);
        _actionLabel->text = "INSTALL";
        SetRect(RectOf(_skipHint), {0.3f * screen.x, close.min.y - 0.06f * screen.y}, {close.max.x, close.min.y - 0.005f * screen.y});
        _skipHint->fontSize = 0.032f * unit;
        _skipHint->text = "tap to skip: no reward";
    } else {
        _title->text = overlay->title;
        std::string& text = _lines->text;
        text.clear();
        for (const auto& l : overlay->lines) text.append(l).append("\n");
        _lines->fontSize = 0.036f * unit;
        SetRect(RectOf(_lines), {0.05f * screen.x, 0.05f * screen.y}, {0.95f * screen.x, close.min.y - 0.03f * screen.y});
    }
}

// Empty before the first overlay or once the label is destroyed; while the view is hidden it still
// returns the last text.
std::string AdCardView::CountdownText() const { return _countdown ? _countdown->text : std::string(); }
std::string AdCardView::HeadlineText() const { return _headline ? _headline->text : std::string(); }

}  // namespace gr
