/*
 * Builds the node trees of windows and opens and closes them through the UIDialogueHandler on the
 * window's root. Window comes first, as it creates that handler; WindowPanel then gives it the
 * panel to animate.
 */
#include "content/ui_showcase/UIBuilder.h"

#include "engine/ui/Canvas.h"
#include "game/ui/UIDialogueHandler.h"

namespace gr::content {

Node* UIBuilder::Window(Node* parent, const std::string& name) {
    auto* rt = Fill(parent, name);
    Img(Fill(&rt->node(), "Backdrop"), nullptr, Color(0.05f, 0.08f, 0.16f, 0.6f), false, true);
    auto* group = rt->node().AddComponent<CanvasGroup>();
    auto* dialog = rt->node().AddComponent<UIDialogueHandler>();
    dialog->_canvasGroup = Ref<CanvasGroup>(group);
    return &rt->node();
}

// The shadow is made before the panel so that it lies beneath, 30 units wider on each side and 16
// lower. A window without a handler still gets its panel.
RectTransform* UIBuilder::WindowPanel(Node* window, Vector2 size, Vector2 pos, Color c) {
    Img(Rect(window, "PanelShadow", Vector2(0.5f), size + Vector2(60, 60), pos + Vector2(0, -16)), s.shadow, Color(0, 0, 0, 0.35f), true);
    auto* panel = Rect(window, "Panel", Vector2(0.5f), size, pos);
    Img(panel, s.panel, c, true, true);
    if (auto* dialog = window->GetComponent<UIDialogueHandler>()) dialog->_rect = Ref<RectTransform>(panel);
    return panel;
}

Text* UIBuilder::Ribbon(Node* parent, const std::string& text, float y, float width, const RibbonLook& look) {
    auto* rt = Rect(parent, "Ribbon", Vector2(0.5f, 1), Vector2(width, look.height), Vector2(0, y));
    Img(Rect(&rt->node(), "Base", Vector2(0.5f), Vector2(width, look.height), Vector2(0, -10)), s.panel, look.base, true);
    // The face stops 10 above the ribbon's bottom while the base hangs 10 below it, so 20 units of
    // base show. The title shares the face's insets to stay centred on it.
    Img(Fill(&rt->node(), "Face", Vector2(0, 10), Vector2(0, 0)), s.panel, look.face, true);
    Text* title = Label(Fill(&rt->node(), look.titleName, Vector2(0, 10), Vector2(0, 0)), text, look.fontSize, Color::White());
    return Outlined(title, look.outline, look.outlineWidth);
}

void OpenWindow(Node* window) {
    if (!window) return;
    auto* d = window->GetComponent<UIDialogueHandler>();
    // A window that is active but not covering is enabled again.
    if (window->ActiveSelf() && d && d->IsCovering()) return;
    window->SetActive(true);
    if (d) d->Enable();
}

void CloseWindow(Node* window) {
    if (!window || !window->ActiveSelf()) return;
    // The handler path leaves the node active here, so that the fade can still run.
    if (auto* d = window->GetComponent<UIDialogueHandler>()) d->Diasable();
    else window->SetActive(false);
}

}  // namespace gr::content
