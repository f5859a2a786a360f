#include "game/inventory/UIItemUnlockedHandler.h"

#include "engine/scene/Node.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/inventory/InventoryItem.h"
#include "game/ui/UIFading.h"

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
    ResetView();
    StartRoutine(Presenting());
}

void UIItemUnlockedHandler::ResetView() {
    if (Image* icon = _icon.Get()) icon->node().SetActive(false);
    if (Node* t = _title.Get()) t->SetActive(false);
    if (Node* d = _description.Get()) d->SetActive(false);
    if (Node* l = _lockClose.Get()) l->SetActive(true);
    if (Node* l = _loclOpen.Get()) l->SetActive(false);
}

Routine UIItemUnlockedHandler::Presenting() {
    co_await Seconds(kIconDelay);
    if (Image* icon = _icon.Get()) icon->node().SetActive(true);
    if (Node* l = _lockClose.Get()) l->SetActive(false);
    if (Node* l = _loclOpen.Get()) l->SetActive(true);
    co_await Seconds(kTitleDelay);
    if (Node* t = _title.Get()) t->SetActive(true);
    co_await Seconds(kCloseDelay);
    if (UIFading* f = _uiFading.Get()) f->Disable();
}

void UIItemUnlockedHandler::OnDisable() {
    if (Node* t = _title.Get()) t->SetActive(false);
    if (Node* d = _description.Get()) d->SetActive(false);
    if (Node* l = _lockClose.Get()) l->SetActive(true);
    if (Node* l = _loclOpen.Get()) l->SetActive(false);
}

}  // namespace gr
