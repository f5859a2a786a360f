#pragma once
// UIBuilder: the small steps every screen of the content builds its user interface from:
// rectangles anchored or stretched in a parent, images of the UI sprites, labels and their
// outline. Screens derive their own builder from it for their own pieces (buttons, counters).
#include "content/ui_showcase/UISprites.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <string>

namespace gr::content {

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
};

}  // namespace gr::content
