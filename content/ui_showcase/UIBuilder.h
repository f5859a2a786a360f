#pragma once
// UIBuilder: the small steps every screen of the content builds its user interface from:
// rectangles anchored or stretched in a parent, images of the UI sprites, labels and their
// outline, and the pieces every window has (its backdrop and dialogue handler, its panel, a
// ribbon title). Screens derive their own builder from it for their own pieces (buttons,
// counters).
#include "content/ui_showcase/UISprites.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <string>

namespace gr::content {

// How a ribbon title looks: its face over a darker base that shows below it, and the title,
// outlined, on the face.
struct RibbonLook {
    Color face, base;
    Color outline;
    float height = 130;
    float fontSize = 64;
    float outlineWidth = 4;
    const char* titleName = "Title";
};

struct UIBuilder {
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
    // `target`: the image takes touches (a button's face); decoration lets them through.
    Image* Img(RectTransform* rt, Sprite* sprite, Color c, bool sliced = false, bool target = false) {
        auto* img = rt->node().AddComponent<Image>();
        img->sprite = sprite;
        img->color = c;
        img->type = sliced ? Image::Type::Sliced : Image::Type::Simple;
        img->raycastTarget = target;
        return img;
    }
    Text* Label(RectTransform* rt, const std::string& text, float size, Color c, FontStyle style = FontStyle::Bold) {
        auto* t = rt->node().AddComponent<Text>();
        t->text = text;
        t->fontSize = size;
        t->color = c;
        t->fontStyle = style;
        t->alignment = TextAnchor::MiddleCenter;
        return t;
    }
    Text* Outlined(Text* t, Color c, float d = 3) {
        t->effect = Text::Effect::Outline;
        t->effectColor = c;
        t->effectDistance = Vector2(d, -d);
        return t;
    }

    // A window over the whole of `parent`: the dim backdrop that takes the taps around the
    // panel, a canvas group and the dialogue handler that fades the window in and out. The
    // caller switches it off once it is built.
    Node* Window(Node* parent, const std::string& name);
    // The window's panel over its soft shadow, `pos` from the screen's middle: what the
    // window's dialogue handler pops up.
    RectTransform* WindowPanel(Node* window, Vector2 size, Vector2 pos, Color c);
    // A ribbon title across the top edge of `parent`, `y` above it.
    Text* Ribbon(Node* parent, const std::string& text, float y, float width, const RibbonLook& look);
};

// Opens a window (a node with a dialogue handler, as UIBuilder::Window builds it): the handler
// fades it in. A window that is up already stays as it is.
void OpenWindow(Node* window);
// Closes an open window: its dialogue handler fades it out and switches it off.
void CloseWindow(Node* window);

}  // namespace gr::content
