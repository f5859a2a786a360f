#include "game/ui/UIBonusAvailable.h"

#include "engine/ui/Selectable.h"
#include "engine/scene/Node.h"
#include "game/core/GameEvent.h"

#include <cstdlib>

namespace gr {

void UIBonusAvailable::Awake() {
    if (!_button) _button = Ref<Button>(GetComponent<Button>());
}

void UIBonusAvailable::OnStarCollect(std::int32_t value) {
    // The magnitude of INT_MIN does not fit an int: it is plenty of stars all the same.
    const std::int64_t stars = std::llabs(static_cast<std::int64_t>(value));
    if (Button* b = _button.Get()) b->interactable = stars > 24;
}

void UICollectEventHandler::HandleCollect(std::int32_t count) {
    if (count <= 0) return;
    if (VoidEvent* e = onUIUpdate.Get()) e->Raise();
}

}  // namespace gr
