// A preview scene of the inventory screens over the game (--scene inventory), for looking at
// their layout at any screen size.
#include "content/game/GameScene.h"
#include "content/inventory/InventoryContent.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/ui/Selectable.h"
#include "game/core/LevelManager.h"
#include "game/inventory/UIInventoryHandler.h"
#include "game/inventory/UIPetHandler.h"
#include "game/inventory/UIUpgradeWindowView.h"
#include "game/player/CharacterControll.h"
#include "game/player/SawInventory.h"
#include "game/ui/UIDialogueHandler.h"

#include <string>

namespace gr::content::inventory {
namespace {

// Shows the screens one after another, so that a screenshot after N frames (at 60 a second)
// catches one of them: the outfits tab at frame 100, the pets tab at 200, the saws at 290, the
// saw upgrade window at 380, the unlock pop-up at 510 (it closes by itself at 9.8 s) and the
// first-pet window at 660.
class ScreenPreview : public Component {
public:
    void Update() override {
        const double t = Time::TimeSinceStart();
        static constexpr double kAt[] = {0.5, 2.0, 3.5, 5.0, 6.5, 10.0};
        while (_next < 6 && t >= kAt[_next]) Show(_next++);
    }

private:
    void Show(int step) {
        World& w = GetWorld();
        auto click = [&](const char* name) {
            if (Node* b = w.FindNode(name, true))
                if (auto* button = b->GetComponent<Button>()) button->Click();
        };
        auto* selector = w.FindObjectOfType<UIInventorySelector>(true);
        switch (step) {
            case 0: click(kInventoryButton); break;  // as a player opens it, on the outfits
            case 1:
            case 2:
                if (selector) selector->OnTabSelected(step);
                break;
            case 3:
                if (Node* inventory = w.FindNode("Inventory", true)) {
                    if (auto* close = inventory->FindChild("Header") ? inventory->FindChild("Header")->FindChild("CloseButton") : nullptr)
                        if (auto* button = close->GetComponent<Button>()) button->Click();
                }
                click(kSawUpgradeButton);
                break;
            case 4: {
                if (Node* window = w.FindNode("SawUpgrade", true))
                    if (auto* h = window->GetComponent<UpgradeWindowHandler>()) h->UpgradeWindowOpen(false);
                CharacterControll* c = CharacterControll::Player();
                SawInventory* saws = c ? c->SawInventory() : nullptr;
                if (auto* e = w.Assets().Find<DataAssetEvent>(kSawUnlocked); e && saws) e->Raise(saws->CurrentItem());
                break;
            }
            case 5: {
                Node* shop = w.FindNode("PetShop", true);
                auto* toggle = shop ? shop->GetComponent<UIPetToggle>() : nullptr;
                if (!toggle || !toggle->EnableWindow()) break;
                shop->SetActive(true);
                if (auto* d = shop->GetComponent<UIDialogueHandler>()) d->Enable();
                break;
            }
        }
    }
    int _next = 0;
};

}  // namespace

void RegisterPreviews() {
    Scene::Register("inventory", [](Scene& s) {
        BuildGameScene(s);
        s.GetWorld().Construct("ScreenPreview", [](Node& n) { n.AddComponent<ScreenPreview>(); });
    });
}

}  // namespace gr::content::inventory
