#include "content/game/GameScene.h"

#include "content/game/GameChannels.h"
#include "content/game/LevelDesign.h"
#include "content/grass/GrassContent.h"
#include "content/player/PlayerContent.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "game/core/LevelManager.h"
#include "game/inventory/InventoryCollection.h"

namespace gr::content {

bool LoadGameAssets(World& world) {
    LoadGameChannels(world);
    return LoadLevelDesign(world) && player::LoadPlayerAssets(world);
}

void BuildGameScene(Scene& scene) {
    World& world = scene.GetWorld();
    const LevelDesign* design = world.Assets().Find<LevelDesign>(LevelDesign::kAssetName);
    if (!design) {
        Log::Error("game scene: the level design is not loaded ({})", LevelDesign::kFile);
        return;
    }
    LevelManager::Settings settings = design->settings;
    grass::AddRoadTemplates(world, settings);
    // The character starts at the beginning of the first field.
    player::AddPlayer(world, Vector3(5.0f, 0, -3.0f));
    grass::AddSunAndFog(world);
    const LevelManager::Channels channels = LevelManagerChannels(world);
    world.Construct("LevelManager", [&](Node& node) {
        auto* manager = node.AddComponent<LevelManager>();
        manager->Configure(settings);
        manager->SetChannels(channels);
        manager->InventoryCollection = Ref<gr::InventoryCollection>(world.Assets().Find<gr::InventoryCollection>("InventoryCollection"));
    });
}

}  // namespace gr::content
