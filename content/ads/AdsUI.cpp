/*
 * Builds the windows, buttons and labels of the advertisement UI out of nodes. Rect and Fill each
 * create a node, Img and Label put a graphic on one that exists, and the larger Builder methods
 * stack these from back to front, so the order of the calls is the order of the layers.
 * BuildWindow returns an empty framed window for the caller to fill. AddAdCheck works on a
 * finished button: it gathers the children present at that moment and then lays a loading pill
 * over them.
 */
#include "content/ads/AdsUI.h"

#include "engine/scene/Node.h"
#include "game/ads/UIAdCheck.h"
#include "game/ui/UIDialogueHandler.h"
#include "game/ui/UISpin.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace gr::content::ads {

RectTransform* Builder::Rect(Node* parent, const std::string& name, Vector2 anchor, Vector2 size, Vector2 pos, Vector2 pivot) {
    Node* n = world.CreateNode(name, parent);
    auto* rt = n->AddComponent<RectTransform>();
    rt->Anchor(anchor, size, pos, pivot);
    return rt;
}

// The insets are distances inwards from the parent's edges, the first for left and bottom, the
// second for right and top. Negative values reach beyond the parent, as the dimmer of a window
// does.
RectTransform* Builder::Fill(Node* parent, const std::string& name, Vector2 insetMin, Vector2 insetMax) {
    Node* n = world.CreateNode(name, parent);
    auto* rt = n->AddComponent<RectTransform>();
    rt->Stretch(insetMin, insetMax);
    return rt;
}

Image* Builder::Img(RectTransform* rt, Sprite* sprite, Color c, bool sliced, bool target) {
    auto* img = rt->node().AddComponent<Image>();
    img->sprite = sprite;
    img->color = c;
    img->type = sliced ? Image::Type::Sliced : Image::Type::Simple;
    img->raycastTarget = target;
    return img;
}

Text* Builder::Label(RectTransform* rt, const std::string& text, float size, Color c, FontStyle style, TextAnchor align) {
    auto* t = rt->node().AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = c;
    t->fontStyle = style;
    t->alignment = align;
    return t;
}

Text* Builder::Title(RectTransform* rt, const std::string& text, float size, Color outline) {
    Text* t = Label(rt, text, size, Color(1, 1, 1, 1));
    t->wrap = false;
    t->effect = Text::Effect::Outline;
    t->effectColor = outline;
    t->effectDistance = Vector2(3.5f, -3.5f);
    return t;
}

RectTransform* Builder::Panel(Node* parent, const std::string& name, Vector2 size, Vector2 pos, Color c) {
    auto* rt = Rect(parent, name, Vector2(0.5f), size, pos);
    // The shadow is created before the face so that it lies beneath it. It is 60 units larger both
    // ways and sits 14 lower, so more of it shows below the panel than above.
    auto* shadow = Rect(&rt->node(), "Shadow", Vector2(0.5f), size + Vector2(60, 60), Vector2(0, -14));
    Img(shadow, s.shadow, Color(0, 0, 0, 0.35f), true);
    Img(Fill(&rt->node(), "Face"), s.panel, c, true, true);
    return rt;
}

Text* Builder::Header(Node* panel, const std::string& title, Color face, Color base, float width) {
    auto* header = Rect(panel, "Header", Vector2(0.5f, 1), Vector2(width, 120), Vector2(0, 30));
    Img(Fill(&header->node(), "Base"), s.panel, base, true);
    // The face stops 10 units above the bottom, which leaves the base visible as a lower rim. The
    // title has the same insets, so it is placed on the face and not on the whole header.
    Img(Fill(&header->node(), "Face", Vector2(0, 10), Vector2(0, 0)), s.panel, face, true);
    return Title(Fill(&header->node(), "Title", Vector2(0, 10), Vector2(0, 0)), title, 62, Color(base.r * 0.6f, base.g * 0.6f, base.b * 0.6f, 0.9f));
}

Button* Builder::ChunkyButton(Node* parent, const std::string& name, const std::string& text, Vector2 anchor, Vector2 size, Vector2 pos, Color face,
                              Color base) {
    auto* root = Rect(parent, name, anchor, size, pos);
    // The base covers the button's full rectangle and takes the touches, so the visible lower edge
    // can be pressed too. The face starts 12 units higher to leave that edge showing.
    auto* baseImg = Img(root, s.panel, base, true, true);
    baseImg->pixelsPerUnitMultiplier = 1.3f;
    auto* faceRt = Fill(&root->node(), "Face", Vector2(0, 12), Vector2(0, 0));
    auto* faceImg = Img(faceRt, s.panel, face, true);
    faceImg->pixelsPerUnitMultiplier = 1.3f;
    // For a button 120 high the face is 108 high. The gloss starts 50.4 above the face's bottom
    // and ends 8 below its top, a band 49.6 high; the label's font size is 45.6.
    Img(Fill(&faceRt->node(), "Gloss", Vector2(14, size.y * 0.42f), Vector2(14, 8)), s.panelSmall, Color(1, 1, 1, 0.22f), true);
    auto* t = Label(Fill(&faceRt->node(), "Label", Vector2(10, 4), Vector2(10, 0)), text, size.y * 0.38f, Color(1, 1, 1, 1));
    t->wrap = false;
    t->effect = Text::Effect::Shadow;
    t->effectColor = Color(base.r * 0.6f, base.g * 0.6f, base.b * 0.6f, 0.9f);
    t->effectDistance = Vector2(0, -4);
    auto* b = root->node().AddComponent<Button>();
    // The button sits on the root but has the face as its target graphic, not the base image
    // beside it.
    b->targetGraphic = faceImg;
    return b;
}

void Builder::AdBadge(Node* button, Vector2 pos) {
    auto* badge = Rect(button, "AdBadge", Vector2(0, 0.5f), Vector2(76, 76), pos);
    Img(badge, s.circle, Colors::FromHex(0xFFFFFF, 0.95f));
    // A disc of 60 on a badge of 76 leaves a pale ring 8 units wide.
    Img(Rect(&badge->node(), "Disc", Vector2(0.5f), Vector2(60, 60)), s.circle, Palette::kInk);
    // A play mark, a little right of the middle as the eye expects it.
    Text* play = Label(Rect(&badge->node(), "Play", Vector2(0.5f), Vector2(60, 60), Vector2(3, 1)), "\u25B6", 30, Color(1, 1, 1, 1));
    play->wrap = false;
}

Window BuildWindow(Builder& b, const std::string& name, Vector2 size, Vector2 pos) {
    Window w;
    // The root has no parent and carries its own canvas, so the window's place among other
    // canvases comes from its sorting order and not from where it was created.
    w.root = b.world.CreateNode(name);
    w.root->AddComponent<RectTransform>();
    w.root->AddComponent<Canvas>()->sortingOrder = kWindowSortingOrder;
    w.root->AddComponent<CanvasScaler>()->matchWidthOrHeight = 0;
    auto* group = w.root->AddComponent<CanvasGroup>();
    // The dimmer takes every touch, so nothing below the window is reached.
    b.Img(b.Fill(w.root, "Dimmer", Vector2(-40), Vector2(-40)), b.s.panelSmall, Colors::FromHex(0x101828, 0.6f), true, true);
    RectTransform* panel = b.Panel(w.root, "Panel", size, pos, Palette::kCream);
    w.panel = &panel->node();
    w.handler = w.root->AddComponent<UIDialogueHandler>();
    // The handler is given the group of the whole root, dimmer included, but the rectangle of the
    // panel alone.
    w.handler->_canvasGroup = Ref<CanvasGroup>(group);
    w.handler->_rect = Ref<RectTransform>(panel);
    return w;
}

UIAdCheck* AddAdCheck(World& world, Node& button, const std::string& placement, const std::string& loadingText) {
    Builder b{world, GetUISprites(world)};
    // The button's parts as they are now: the loading pill comes after them, over them.
    std::vector<Ref<CanvasGroup>> parts;
    std::vector<Node*> children;
    // Call this once, after the button's last child is added: a part added later gets no group in
    // the list, and a second call would count the first pill as a part.
    for (auto& c : button.Children()) children.push_back(c.get());
    for (Node* c : children) {
        CanvasGroup* g = c->GetComponent<CanvasGroup>();
        // A part that already has a group keeps it, so none ends up with two.
        parts.emplace_back(g ? g : c->AddComponent<CanvasGroup>());
    }
    const RectTransform* rt = button.GetComponent<RectTransform>();
    // A missing rectangle or a height of zero or less, as a stretched rectangle can have, falls
    // back to 100.
    const float height = rt && rt->sizeDelta.y > 0 ? rt->sizeDelta.y : 100.0f;
    auto* pill = b.Fill(&button, "AdLoading");
    Image* face = b.Img(pill, b.s.panel, Palette::kGrey, true, true);
    // The mark is half the button's height but at most 64. At the fallback height of 100 it is 50:
    // the spinner is centred at 43 and spans 18 to 68, and the label starts at 74, clear of it.
    const float mark = std::min(64.0f, height * 0.5f);
    auto* spinner = b.Rect(&pill->node(), "Spinner", Vector2(0, 0.5f), Vector2(mark), Vector2(mark * 0.5f + 18, 0));
    for (int i = 0; i < 3; ++i) {
        // 2.0944 radians is a third of a turn. With sine for x and cosine for y the first dot is
        // at the top and the others follow clockwise, with opacities of 0.55, 0.75 and 0.95. The
        // dots reach 0.32 + 0.15 = 0.47 of the mark from the centre, just inside its half.
        const float a = 2.0944f * static_cast<float>(i);
        b.Img(b.Rect(&spinner->node(), "Dot", Vector2(0.5f), Vector2(mark * 0.3f), Vector2(std::sin(a), std::cos(a)) * (mark * 0.32f)), b.s.circle,
              Color(1, 1, 1, 0.55f + 0.2f * static_cast<float>(i)));
    }
    spinner->node().AddComponent<UIBeamsRotation>()->_speed = -240;
    Text* label = b.Label(b.Fill(&pill->node(), "Label", Vector2(mark + 24, 0), Vector2(12, 0)), loadingText, std::clamp(height * 0.36f, 22.0f, 44.0f),
                          Color(1, 1, 1, 1));
    label->wrap = false;
    auto* tap = pill->node().AddComponent<Button>();
    tap->targetGraphic = face;
    auto* loading = pill->node().AddComponent<UIButtonLoadingAds>();
    loading->_sourcePlacement = placement;
    // The listener holds a Ref and tests it before use, so a tap does nothing once the loading
    // component is gone.
    tap->onClick.AddListener([l = Ref<UIButtonLoadingAds>(loading)] {
        if (l) l->Click();
    });
    // The pill starts hidden, so the button shows its own parts until the pill is activated.
    pill->node().SetActive(false);
    auto* check = button.AddComponent<UIAdCheck>();
    check->_loadingBtn = Ref<Node>(&pill->node());
    check->_loadingLbl = Ref<Text>(label);
    // The list is handed over whole; parts must not be read after this.
    check->_toggleCanvases = std::move(parts);
    return check;
}

}  // namespace gr::content::ads
