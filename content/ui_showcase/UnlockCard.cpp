/*
 * Assembles an unlock pop-up from a look's sizes, texts and colours, then connects it to the
 * handler that runs it. BuildUnlockCard adds the parts from back to front and keeps pointers to
 * those needed later in the returned card. AddHandler, a template in the header, then calls
 * AddFading and Wire, which rely on those pointers, so the card has to be built first.
 */
#include "content/ui_showcase/UnlockCard.h"
#include "content/ui_showcase/UIColors.h"

#include "content/effects/EffectsContent.h"
#include "engine/ui/Canvas.h"
#include "game/ui/UIFading.h"
#include "game/ui/UIUnlockPopup.h"

namespace gr::content {

namespace {
using namespace palette;
const Color kPlate = Colors::FromHex(0x1E2B47);
}  // namespace

UnlockCard BuildUnlockCard(World& world, const UnlockCardLook& look, const std::function<void(UIBuilder&, Node& card)>& picture) {
    UIBuilder b{world, GetUISprites(world)};
    const UISprites& s = b.s;
    UnlockCard card;
    // Over the inventory (22) and the windows, under the save notice.
    card.canvas = world.Construct(look.canvasName, [](Node& root) {
        root.AddComponent<RectTransform>();
        root.AddComponent<Canvas>()->sortingOrder = 30;
        root.AddComponent<CanvasScaler>()->matchWidthOrHeight = 0;
    });
    card.popup = &b.Rect(card.canvas, look.cardName, Vector2(0.5f), look.size, Vector2(0, look.y))->node();
    Node* popup = card.popup;
    // The shadow is 40 units larger than the card and sits 12 lower, so it reaches 32 past the
    // bottom edge but only 8 past the top.
    b.Img(b.Rect(popup, "Shadow", Vector2(0.5f), look.size + Vector2(40, 40), Vector2(0, -12)), s.shadow, Color(0, 0, 0, 0.35f), true);
    b.Img(b.Fill(popup, "Panel"), s.panel, kCream, true);
    b.Ribbon(popup, look.header, -10, look.ribbonWidth,
             {.face = look.ribbonFace, .base = look.ribbonBase, .outline = kInk, .height = 120, .fontSize = 56, .outlineWidth = 3, .titleName = "Header"});
    const Vector2 middle(0, look.pictureY);
    effects::AddRewardBeams(world, popup, Vector2(0.5f), Vector2(look.beams), middle, Color(1, 0.8f, 0.35f, 0.75f));
    b.Img(b.Rect(popup, "Glow", Vector2(0.5f), Vector2(look.glow), middle), s.circle, Color(1, 0.86f, 0.5f, 0.55f));
    // Calling an empty std::function would throw, so a card without a picture skips this step.
    if (picture) picture(b, *popup);
    card.lockClosed = b.Img(b.Rect(popup, "LockClosed", Vector2(0.5f), Vector2(look.lock), middle), s.lock, Color::White());
    card.lockClosed->preserveAspect = true;
    card.lockOpen = b.Rect(popup, "LockOpen", Vector2(1, 1), Vector2(90), look.checkAt);
    b.Img(card.lockOpen, s.circle, kGreenDark);
    b.Img(b.Fill(&card.lockOpen->node(), "Check", Vector2(14), Vector2(14)), s.check, Color::White())->preserveAspect = true;
    // Placed from the card's bottom edge: with titleY 150 and a height of 90, the plate spans 105
    // to 195.
    card.title = b.Rect(popup, "Title", Vector2(0.5f, 0), look.titleSize, Vector2(0, look.titleY));
    b.Img(card.title, s.panelSmall, Colors::FromHex(0x1E2B47, 0.75f), true);
    card.titleText = b.Outlined(b.Label(b.Fill(&card.title->node(), look.titleName), look.title, look.titleFontSize, Color::White()), kPlate);
    return card;
}

UIFading* UnlockCard::AddFading() const {
    auto* fading = popup->AddComponent<UIFading>();
    // It shows over whatever is open and leaves the game's timers and sound alone.
    fading->_isSubWindow = true;
    fading->_isMuteAudio = false;
    fading->_fadeTime = 0.25f;
    return fading;
}

// Handler types must derive from UIUnlockPopup to bind here. The title and both locks are
// dereferenced unchecked, so a default-constructed card must not reach this.
void UnlockCard::Wire(UIUnlockPopup& handler, UIFading* fading) const {
    handler._uiFading = Ref<UIFading>(fading);
    handler._title = Ref<Node>(&title->node());
    handler._lockClose = Ref<Node>(&lockClosed->node());
    handler._loclOpen = Ref<Node>(&lockOpen->node());
}

}  // namespace gr::content
