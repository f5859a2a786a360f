#pragma once
// The unlock card: the pop-up that presents what the player has just unlocked (a saw or a pet,
// the truck). It stands in the upper half of the screen, over the inventory and the windows and
// under the save notice, and takes no taps (nothing in it is a raycast target), so play and the
// screen under it go on while it shows. From the back: its shadow and panel, the ribbon, the
// reward beams and their glow, the picture (the caller's), the closed lock over the picture, the
// open lock's check in the top right corner, and the title plate with its label.
#include "content/ui_showcase/UIBuilder.h"

#include <functional>

namespace gr {
class UIFading;
class UIUnlockPopup;
}  // namespace gr

namespace gr::content {

struct UnlockCardLook {
    const char* canvasName;
    const char* cardName;
    Vector2 size;
    float y;  // the card's middle above the screen's
    const char* header;  // the ribbon's text
    float ribbonWidth;
    Color ribbonFace, ribbonBase;
    float pictureY;  // the middle of the picture, its beams, glow and lock, above the card's
    float beams, glow, lock;  // their sizes
    Vector2 checkAt;  // the open lock's check, from the card's top right corner
    Vector2 titleSize;
    float titleY;  // the title plate's middle above the card's bottom
    const char* titleName;  // the title label's node
    const char* title;  // and its text
    float titleFontSize;
};

struct UnlockCard {
    Node* canvas = nullptr;
    Node* popup = nullptr;
    Image* lockClosed = nullptr;
    RectTransform* lockOpen = nullptr;
    RectTransform* title = nullptr;
    Text* titleText = nullptr;

    // Adds the pop-up's fader and then its handler, which gets the fader, the title and the two
    // locks. The handler's own parts are the caller's to give.
    template <class Handler>
    Handler* AddHandler() const {
        UIFading* fading = AddFading();
        auto* handler = popup->AddComponent<Handler>();
        Wire(*handler, fading);
        return handler;
    }

private:
    UIFading* AddFading() const;
    void Wire(UIUnlockPopup& handler, UIFading* fading) const;
};

// Builds the card on a canvas of its own, up to its title plate; `picture` draws what was
// unlocked in the middle of the card. The caller adds what else the card shows, then the handler.
UnlockCard BuildUnlockCard(World& world, const UnlockCardLook& look, const std::function<void(UIBuilder&, Node& card)>& picture);

}  // namespace gr::content
