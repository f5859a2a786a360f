#include "content/game/SaveNotice.h"

#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/UISaveNotice.h"

namespace gr::content {

Node* BuildSaveNotice(World& world) {
    return world.Construct("SaveNotice", [&](Node& root) {
        root.AddComponent<RectTransform>();
        // Above the HUD and the dialogues: the player must see it whatever is open.
        root.AddComponent<Canvas>()->sortingOrder = 100;
        root.AddComponent<CanvasScaler>()->matchWidthOrHeight = 0;
        // A dark band above the bottom buttons, readable over grass and road alike.
        Node* band = world.CreateNode("Message", &root);
        auto* rt = band->AddComponent<RectTransform>();
        rt->Anchor(Vector2(0.5f, 0), Vector2(1000, 170), Vector2(0, 340));
        auto* back = band->AddComponent<Image>();
        back->color = Colors::FromHex(0x1E2B47, 0.85f);
        back->raycastTarget = false;
        Node* label = world.CreateNode("Text", band);
        label->AddComponent<RectTransform>()->Stretch(Vector2(30, 10), Vector2(30, 10));
        auto* text = label->AddComponent<Text>();
        text->fontSize = 44;
        text->fontStyle = FontStyle::Bold;
        text->color = Colors::FromHex(0xFFF8EC);
        text->alignment = TextAnchor::MiddleCenter;
        text->wrap = true;
        text->raycastTarget = false;
        auto* notice = root.AddComponent<UISaveNotice>();
        notice->_label = Ref<Text>(text);
    });
}

}  // namespace gr::content
