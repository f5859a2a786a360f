// The level manager's links to the user interface (kept apart from the camera code of
// LevelManager.cpp: the user-interface and camera headers cannot share a file).
#include "engine/ui/UISystem.h"
#include "game/core/LevelManager.h"

namespace gr {

RectTransform* LevelManager::GetCollectableUIRect(CollectableType type) const {
    const UISystem& ui = UISystem::Of(GetWorld());
    switch (type) {
        case CollectableType::Star: return ui.FindElement("StarsCounter");
        case CollectableType::Money: return ui.FindElement("MoneyCounter");
        case CollectableType::Vegetable: return ui.FindElement("VegetablesCounter");
        default: return nullptr;
    }
}

}  // namespace gr
