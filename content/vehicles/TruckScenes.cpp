// Scenes that stage the truck garage in the real game scene, for screenshots and a look at the
// finished pieces: "truck-garage" (the garage opened, its truck out and waiting with its medal)
// and "truck-unlocked" (the truck taken: on the road, with the truck-unlocked pop-up).
#include "content/game/GameScene.h"
#include "content/game/SceneDirector.h"
#include "content/vehicles/TruckContent.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "engine/ui/Selectable.h"
#include "game/core/LevelManager.h"
#include "game/inventory/CharacterInventory.h"
#include "game/inventory/InventoryCollection.h"
#include "game/player/CharacterControll.h"
#include "game/vehicles/Garages.h"

namespace gr::content::vehicles {
namespace {

class TruckGarageDirector : public SceneDirector {
public:
    bool take = false;

protected:
    void Direct(LevelManager& m, CharacterControll& c) override {
        if (_frame == 5) {
            // Where the first field's garage slot puts its garage, beyond the far fence (the one
            // it built goes).
            if (Node* sector = m.CurrentSector())
                if (auto* slot = sector->GetComponentInChildren<GarageHandler>(true); slot && slot->Garage()) GetWorld().Destroy(slot->Garage());
            GetWorld().Instantiate(*TruckGarageTemplate(GetWorld()))->SetPosition(Vector3(19.93f, 0, 25.99f));
            Place(c, Vector3(13, 0, 10), 45);
            // The truck garage opens for a player who has an outfit.
            InventoryCollection* items = InventoryCollection::Instance();
            if (CharacterInventory* outfits = c.Inventory.Get(); outfits && items && !items->AllOutfitsList.empty())
                outfits->AddNewItem(items->AllOutfitsList.front().Get());
        }
        // The player steps up to the garage, which opens, and then aside while its truck
        // comes out.
        if (_frame == 60) Place(c, Vector3(19.9f, 0, 18.0f), 0);
        if (_frame == 64) Place(c, Vector3(12.5f, 0, 11.0f), 45);
        if (!take) return;
        // Taken: the truck drives to the road, and the player waits by the near side of the field.
        if (_frame == 250) Place(c, Vector3(19.9f, 0, 12.0f), 180);
        if (_frame == 254) Place(c, Vector3(24.0f, 0, -12.0f), 30);
    }
};

void Build(Scene& scene, bool take) {
    BuildGameScene(scene);
    scene.GetWorld().Construct("TruckGarageDirector", [take](Node& n) { n.AddComponent<TruckGarageDirector>()->take = take; });
}

}  // namespace

void RegisterTruckScenes() {
    Scene::Register("truck-garage", [](Scene& s) { Build(s, false); });
    Scene::Register("truck-unlocked", [](Scene& s) { Build(s, true); });
}

}  // namespace gr::content::vehicles
