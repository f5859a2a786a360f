// The game scene built with and without the world's life (the switch benches use to measure what
// the life costs). Without it nothing lives on the road, but the road still plays: the crossroad
// piece fills its gap and the shop garage stands at every second crossroad.
#include "content/Content.h"
#include "content/game/GameScene.h"
#include "engine/scene/Scene.h"
#include "engine/scene/World.h"
#include "game/core/CoreTestSupport.h"
#include "game/core/LevelManager.h"
#include "game/player/CharacterControll.h"
#include "game/vehicles/HayTruck.h"
#include "game/world/Crossroad.h"
#include "game/world/Passer.h"
#include "game/world/Roadside.h"
#include "game/world/Rodent.h"
#include "game/world/Traffic.h"
#include "game/world/WorldCommon.h"
#include "support/TestWorld.h"

namespace gr::test {
namespace {

using WorldLifeSwitchTest = CoreTest;

// Fourteen fields cleared with the character walked into each next one (two crossroads: the hay
// truck's and the shop's); then the road's life is there, or none of it is.
void PlayFourteenFields(bool life) {
    content::RegisterContent();
    Scene::Register("test-road-without-life", [](Scene& s) { content::BuildGameScene(s, content::GameSceneOptions{.worldLife = false}); });
    World world;
    ASSERT_TRUE(content::LoadAssets(world));
    world.LoadScene(life ? "game" : "test-road-without-life");
    Step(world, 1);
    LevelManager* lm = world.FindObjectOfType<LevelManager>();
    ASSERT_TRUE(lm && lm->Character.Get());
    CharacterControll* character = lm->Character.Get();
    Node* crossroad = world.FindNode("Crossroad", true);
    Node* shopGarage = world.FindNode("ShopGarage", true);
    ASSERT_TRUE(crossroad && shopGarage && world.FindNode("MainRoad", true));
    int crossroads = 0, shops = 0;
    for (int i = 0; i < 14; ++i) {
        lm->ForceClearLevel();
        Step(world, 1);
        Node* sector = lm->CurrentSector();
        ASSERT_TRUE(sector);
        character->node().SetPosition(sector->Position() + Vector3(3, 0, 0));
        Step(world, 40);
        if (crossroad->ActiveInHierarchy()) ++crossroads;
        if (shopGarage->ActiveInHierarchy()) ++shops;
    }
    EXPECT_GT(crossroads, 0);
    EXPECT_GT(shops, 0);

    const std::size_t traffic = world.FindObjectsOfType<Traffic>(true).size(), passers = world.FindObjectsOfType<Passer>(true).size(),
                      spawners = world.FindObjectsOfType<RodentSpawnerTemp>(true).size(),
                      rodents = world.FindObjectsOfType<RodentPathfinder>(true).size(),
                      scenes = world.FindObjectsOfType<CrossroadTrafic>(true).size(),
                      trucks = world.FindObjectsOfType<HayTruck>(true).size(), fans = world.FindObjectsOfType<PraiseNPC>(true).size();
    if (life) {
        EXPECT_GT(traffic, 0u);
        EXPECT_GT(passers, 0u);
        EXPECT_GT(spawners, 0u);
        EXPECT_GT(scenes, 0u);
        EXPECT_GT(trucks, 0u);
        EXPECT_GT(fans, 0u);
    } else {
        EXPECT_EQ(traffic + passers + spawners + rodents + scenes + trucks + fans, 0u);
    }
}

TEST_F(WorldLifeSwitchTest, TheGameSceneHasTheRoadsLife) { PlayFourteenFields(true); }
TEST_F(WorldLifeSwitchTest, WithoutWorldLifeTheRoadStillPlaysAndNothingLivesOnIt) { PlayFourteenFields(false); }

}  // namespace
}  // namespace gr::test
