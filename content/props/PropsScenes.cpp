// Scenes that stage one moment of the props in the real game scene, for screenshots and a look
// at the finished pieces: "props-fence" (a fence flying apart), "props-garage" (a loot garage
// opening), "props-chest" (the chest offer), "props-puzzle" (the puzzle as its piece arrives)
// and "props-trade" (the trade dialogue).
#include "content/game/GameScene.h"
#include "content/game/SceneDirector.h"
#include "content/props/PropsContent.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Selectable.h"
#include "game/collectables/LootBoxField.h"
#include "game/core/LevelManager.h"
#include "game/grass/CutInteruction.h"
#include "game/grass/GrassGenerator.h"
#include "game/inventory/UITradeDialogueHandlerV2.h"
#include "game/player/CharacterControll.h"
#include "game/player/SawInventory.h"
#include "game/ui/UIDialogueHandler.h"
#include "game/vehicles/BusShop.h"
#include "game/vehicles/Garages.h"

#include <string>

namespace gr::content::props {

namespace {

enum class Moment { Fence, Garage, Chest, Puzzle, Trade };

// Stages its moment a few frames after start, once the road and the character are up.
class PropsDirector : public SceneDirector {
public:
    static constexpr int kActFrame = 120;
    Moment moment = Moment::Fence;

protected:
    void Direct(LevelManager& m, CharacterControll& c) override {
        if (_frame == 5) Stage(m, c);
        if (_frame == kActFrame) Act(m, c);
    }

private:
    Node* LootGarage(Vector3 at) {
        Node* g = GetWorld().Instantiate(*GarageTemplate(GetWorld(), 2));
        g->SetPosition(at);
        _garage = Ref<Node>(g);
        return g;
    }
    void Stage(LevelManager& m, CharacterControll& c) {
        switch (moment) {
            case Moment::Fence: {
                // The second field's far fence, seen from inside the field.
                Node* sector = m.NextSector();
                if (!sector) return;
                Place(c, sector->Position() + Vector3(12, 0, 13.5f), 45);
                break;
            }
            case Moment::Garage:
            case Moment::Chest:
            case Moment::Puzzle:
                m.SetStarsCount(42);
                // Where the first field's garage slot puts its garage, beyond the far fence (the
                // one it built goes).
                if (Node* sector = m.CurrentSector())
                    if (auto* slot = sector->GetComponentInChildren<GarageHandler>(true); slot && slot->Garage()) GetWorld().Destroy(slot->Garage());
                LootGarage(Vector3(19.93f, 0, 25.99f));
                Place(c, moment == Moment::Garage ? Vector3(13, 0, 14) : Vector3(14, 0, 7), 45);
                break;
            case Moment::Trade:
                m.SetMoneysCount(1250);
                m.SetStarsCount(70);
                BusShop::CurrentInventory = Ref<ItemInventory>(c.SawInventory());
                break;
        }
    }
    void Act(LevelManager& m, CharacterControll& c) {
        switch (moment) {
            case Moment::Fence: {
                Node* sector = m.NextSector();
                GrassGenerator* g = sector ? sector->GetComponentInChildren<GrassGenerator>(true) : nullptr;
                if (!g) return;
                // Three segments in front of the character fly apart.
                Node* probe = GetWorld().CreateNode("SawProbe");
                auto* saw = probe->AddComponent<SphereCollider>();
                int n = 0;
                for (auto& f : g->Fences())
                    if (CutInteruction* cut = f.Get()) {
                        const Vector3 p = cut->node().Position();
                        if (p.z < 0 || std::abs(p.x - (sector->Position().x + 16)) > 7) continue;
                        cut->EnableCollider();
                        cut->OnTriggerEnter(*saw);
                        ++n;
                    }
                (void)n;
                break;
            }
            case Moment::Garage:
                if (Node* g = _garage.Get()) {
                    if (auto* loot = g->GetComponent<GarageLootHandler>()) {
                        loot->HideLightParticle();
                        loot->ConfettiParticle();
                    }
                    if (auto* door = g->GetComponent<GarageDoor>()) door->SetTrigger("DoorOpen");
                }
                break;
            case Moment::Chest:
            case Moment::Puzzle:
                // The character walks onto the loot field; the offer opens by itself.
                Place(c, Vector3(19.5f, 0, 15.0f), 20);
                break;
            case Moment::Trade:
                if (Node* w = TradeWindow(GetWorld())) {
                    w->SetActive(true);
                    if (auto* d = w->GetComponent<UIDialogueHandler>()) d->Enable();
                }
                break;
        }
        if (moment == Moment::Puzzle) _pay = true;
    }
    void LateUpdate() override {
        // The puzzle: pay as soon as the offer can take it.
        if (!_pay) return;
        Node* offer = ChestOfferWindow(GetWorld());
        if (!offer || !offer->ActiveInHierarchy()) return;
        if (Node* b = offer->Find("Panel/PayButton"))
            if (auto* button = b->GetComponent<Button>(); button && button->IsInteractable()) {
                button->Click();
                _pay = false;
            }
    }

    bool _pay = false;
    Ref<Node> _garage;
};

void Build(Scene& scene, Moment moment) {
    // The shop is staged at level 9, where every kind of saw is on offer (run without
    // --new-game: the stored game is this one).
    if (moment == Moment::Trade) {
        StoredSettings::SetInt("Version", LevelManager::kSaveVersion);
        StoredSettings::SetInt("Level", 8);
    }
    BuildGameScene(scene);
    scene.GetWorld().Construct("PropsDirector", [moment](Node& n) { n.AddComponent<PropsDirector>()->moment = moment; });
}

}  // namespace

void RegisterPropsScenes() {
    Scene::Register("props-fence", [](Scene& s) { Build(s, Moment::Fence); });
    Scene::Register("props-garage", [](Scene& s) { Build(s, Moment::Garage); });
    Scene::Register("props-chest", [](Scene& s) { Build(s, Moment::Chest); });
    Scene::Register("props-puzzle", [](Scene& s) { Build(s, Moment::Puzzle); });
    Scene::Register("props-trade", [](Scene& s) { Build(s, Moment::Trade); });
}

}  // namespace gr::content::props
