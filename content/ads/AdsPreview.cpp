// Preview scenes of the reward and offer windows over the game (--scene ads-lootbox,
// ads-booster, ads-car, ads-offer), for looking at their layout at any screen size.
#include "content/ads/AdsContent.h"
#include "content/game/GameScene.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "content/game/GameChannels.h"
#include "game/ads/UIBoosterHandler.h"
#include "game/collectables/UILootBoxView.h"

namespace gr::content::ads {
namespace {

// Opens one window half a second into the game.
class WindowPreview : public Component {
public:
    std::string window;
    void Update() override {
        if (_opened || Time::TimeSinceStart() < 0.5) return;
        _opened = true;
        if (window == "LootBoxWindow") {
            if (auto* view = GetWorld().FindObjectOfType<UILootBoxView>(true)) view->SetMoneyCollectable();
            return;
        }
        if (window == "MoneyOffer") {
            // A shortage of 160 money, as for the first saw of the shop, with the booster panel
            // and the energy badge.
            if (auto* e = GetWorld().Assets().Find<IntEvent>(channels::kRewardedOffering)) e->Raise(160);
            if (auto* badge = GetWorld().FindObjectOfType<UITimerHandler>(true)) badge->ShowTimer();
            if (auto* booster = GetWorld().FindObjectOfType<UIBoosterHandler>(true)) booster->OnBoosterRefuse();
            return;
        }
        if (Node* n = GetWorld().FindNode(window, true)) n->SetActive(true);
    }

private:
    bool _opened = false;
};

void Preview(Scene& scene, const char* window) {
    BuildGameScene(scene);
    scene.GetWorld().Construct("WindowPreview", [&](Node& n) { n.AddComponent<WindowPreview>()->window = window; });
}

}  // namespace

void RegisterPreviews() {
    Scene::Register("ads-lootbox", [](Scene& s) { Preview(s, "LootBoxWindow"); });
    Scene::Register("ads-booster", [](Scene& s) { Preview(s, "BoosterDialogue"); });
    Scene::Register("ads-car", [](Scene& s) { Preview(s, "CarBoosterDialogue"); });
    Scene::Register("ads-offer", [](Scene& s) { Preview(s, "MoneyOffer"); });
}

}  // namespace gr::content::ads
