/*
 * Loads the game's assets and builds the playable scene from them. LoadGameAssets has to succeed
 * first, because BuildGameScene looks up the level design, the channels and the inventory
 * collection in the world's assets. BuildGameScene then takes its own copy of the level settings,
 * lets the grass, props and loot box code fill in the road templates, hands the result to the
 * LevelManager, and lets the remaining subsystems add their nodes around it.
 */
#include "content/game/GameScene.h"

#include "content/ads/AdsContent.h"
#include "content/ads/BoostersContent.h"
#include "content/collectables/CollectablesContent.h"
#include "content/collectables/LootBoxContent.h"
#include "content/effects/EffectsContent.h"
#include "content/game/GameChannels.h"
#include "content/hud/HudContent.h"
#include "content/inventory/InventoryContent.h"
#include "content/game/LevelDesign.h"
#include "content/game/SaveNotice.h"
#include "content/grass/GrassContent.h"
#include "content/player/PlayerContent.h"
#include "content/props/PropsContent.h"
#include "content/world/WorldContent.h"
#include "content/sounds/SoundSets.h"
#include "content/pets/PetContent.h"
#include "content/vehicles/TruckContent.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "game/core/LevelManager.h"
#include "game/grass/GrassGenerator.h"
#include "game/grass/GrassScrapsRemove.h"
#include "game/inventory/InventoryCollection.h"

namespace gr::content {

namespace {
// Every field's grass node gets a leftover remover: patches under 30 cells vanish once they are
// 50 pixels beyond the screen's edge.
void AddScrapsRemovers(LevelManager::Settings& settings) {
    for (auto& t : settings.sectorPrefabsList) {
        Template* tpl = t.Get();
        if (!tpl || !tpl->build) continue;
        // The old function is copied into the lambda before it is replaced; reading tpl->build
        // inside would make the lambda call itself without end. The template is shared by the
        // world, so building a second scene wraps it again, and the check for an existing remover
        // below keeps a grass node at one.
        tpl->build = [build = tpl->build](Node& root) {
            build(root);
            // Looks at direct children, which is enough because a sector's grass node hangs right
            // under its root.
            for (auto& child : root.Children()) {
                if (!child->GetComponent<GrassGenerator>() || child->GetComponent<GrassScrapsRemove>()) continue;
                auto* scraps = child->AddComponent<GrassScrapsRemove>();
                scraps->_screenOffset = Vector2(100, 100);
                scraps->_isScrapsCount = 30;
            }
        };
    }
}
}  // namespace

bool LoadGameAssets(World& world) {
    LoadGameChannels(world);
    effects::LoadEffectsAssets(world);
    // A failure ends the loading here, so the later assets stay unloaded and the scene must not be
    // built.
    if (!vehicles::LoadTruckAssets(world)) return false;
    if (!LoadLevelDesign(world) || !player::LoadPlayerAssets(world) || !LoadSoundSets(world)) return false;
    props::LoadPropsAssets(world);
    return pets::LoadPetAssets(world);
}

void BuildGameScene(Scene& scene, const GameSceneOptions& options) {
    World& world = scene.GetWorld();
    const LevelDesign* design = world.Assets().Find<LevelDesign>(LevelDesign::kAssetName);
    if (!design) {
        Log::Error("game scene: the level design is not loaded ({})", LevelDesign::kFile);
        return;
    }
    // A copy, so the template lists filled in below do not alter the loaded asset.
    LevelManager::Settings settings = design->settings;
    grass::AddRoadTemplates(world, settings);
    props::AddRoadProps(world, settings);
    // Has to follow AddRoadTemplates, which replaces the sector list; run earlier, it would miss
    // the sectors that are really used.
    AddScrapsRemovers(settings);
    settings.lootBoxes = collectables::LootBoxTemplates(world);
    // The character starts at the beginning of the first field.
    const player::PlayerNodes playerNodes = player::AddPlayer(world, Vector3(5.0f, 0, -3.0f));
    grass::AddSunAndFog(world);
    effects::AddCompletionSplash(world);
    BuildSaveNotice(world);
    const LevelManager::Channels channels = LevelManagerChannels(world);
    grass::AddRoadStart(world);
    world.Construct("LevelManager", [&](Node& node) {
        auto* manager = node.AddComponent<LevelManager>();
        manager->Configure(settings);
        manager->SetChannels(channels);
        manager->InventoryCollection = Ref<gr::InventoryCollection>(world.Assets().Find<gr::InventoryCollection>("InventoryCollection"));
    });
    collectables::AddMowingAndRewards(world);
    vehicles::AddTruck(world);
    pets::AddPets(world);
    hud::BuildHud(world);
    world::AddWorldLife(world, playerNodes.character, options.worldLife);
    ads::AddAdsAndAnalytics(world);
    props::AddShopAndOffers(world);
    inventory::AddInventory(world);
    collectables::BuildLootBoxWindow(world);
    ads::AddBoostersAndOffers(world);
    inventory::AddUpgradeWindows(world);
    effects::AddBonusButton(world);
    inventory::AddPetShop(world);
    // The one-shots bind last, once every builder has made its channels.
    AddLevelSounds(world);
}

}  // namespace gr::content
