#include "content/game/SaveNotice.h"

#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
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
        Node* line = world.CreateNode("Message", &root);
        auto* rt = line->AddComponent<RectTransform>();
        rt->Anchor(Vector2(0.5f, 0), Vector2(1000, 150), Vector2(0, 130));
        auto* text = line->AddComponent<Text>();
        text->fontSize = 40;
        text->color = Colors::FromHex(0xFFF8EC);
        text->alignment = TextAnchor::MiddleCenter;
        text->wrap = true;
        text->effect = Text::Effect::Outline;
        text->effectColor = Colors::FromHex(0x7A1F1F, 0.9f);
        text->effectDistance = Vector2(3, -3);
        text->raycastTarget = false;
        auto* notice = root.AddComponent<UISaveNotice>();
        notice->_label = Ref<Text>(text);
    });
}

}  // namespace gr::content
