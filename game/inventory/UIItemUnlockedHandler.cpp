#include "game/inventory/UIItemUnlockedHandler.h"

#include "engine/scene/Node.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/inventory/InventoryItem.h"

namespace gr {

void UIItemUnlockedHandler::Show(DataAsset* asset) {
    auto* item = dynamic_cast<InventoryUpgradedItem*>(asset);
    if (!item) return;
    if (Text* t = _titleText.Get()) t->text = item->Name;
    if (Image* icon = _icon.Get()) icon->sprite = item->Icon.Get();
    // The handler sits on the pop-up's panel with its fader: showing the panel opens the fade,
    // and showing it again (a second unlock, or one while it fades out) starts over.
    node().SetActive(false);
    node().SetActive(true);
    if (!node().ActiveInHierarchy()) return;
    if (Image* icon = _icon.Get()) icon->node().SetActive(false);
    ResetView();
    // In seconds of game time.
    StartRoutine(Unveil({.realTime = false, .lock = kIconDelay, .title = kTitleDelay, .close = kCloseDelay}));
}

void UIItemUnlockedHandler::OnUnlocking() {
    if (Image* icon = _icon.Get()) icon->node().SetActive(true);
}

}  // namespace gr
