// The game scene's road of fields, headless: thirty fields cleared one after the other, the
// stand-in character walking into each new field.
#include "game/core/CoreTestSupport.h"

#include "content/Content.h"
#include "content/game/GameChannels.h"
#include "game/core/LevelManager.h"
#include "game/grass/FieldData.h"
#include "game/grass/GrassGenerator.h"
#include "game/grass/LODHandler.h"
#include "game/player/CharacterControll.h"
#include "support/TestWorld.h"

#include <set>

namespace gr::test {
namespace {

using RoadOfFieldsTest = CoreTest;

TEST_F(RoadOfFieldsTest, ThirtyFieldsOfTheGameScene) {
    content::RegisterContent();
    World world;
    ASSERT_TRUE(content::LoadAssets(world));
    world.LoadScene("game");
    Recorder<int> completed;
    world.Assets().Find<IntEvent>(content::channels::kFieldCompleted)->RegisterListener(&completed);
    Step(world, 1);
    LevelManager* lm = world.FindObjectOfType<LevelManager>();
    ASSERT_TRUE(lm);
    CharacterControll* character = lm->Character.Get();
    ASSERT_TRUE(character) << "the stand-in character";
    ASSERT_EQ(lm->GetFields().size(), 5u);
    EXPECT_GT(lm->CurrentField()->InitialGrassCount, 8000);

    for (int i = 0; i < 30 && !HasFailure(); ++i) {
        lm->ForceClearLevel();
        Step(world, 1);
        ASSERT_EQ(static_cast<int>(completed.values.size()), i + 1);
        Node* sector = lm->CurrentSector();
        ASSERT_TRUE(sector);
        character->node().SetPosition(sector->Position() + Vector3(3, 0, 0));
        Step(world, 2);

        const auto& fields = lm->GetFields();
        std::set<GrassGenerator*> window, pool;
        for (int p = lm->RecycledBelow(); p < static_cast<int>(fields.size()); ++p)
            EXPECT_TRUE(window.insert(fields[p].Get()).second) << "a sector twice in the window";
        for (auto& g : lm->FieldsPool()) {
            EXPECT_TRUE(pool.insert(g.Get()).second) << "a sector twice in the pool";
            EXPECT_FALSE(window.count(g.Get())) << "a pooled sector is in play";
        }
        EXPECT_EQ(window.size() + pool.size(), 15u);
        EXPECT_GE(static_cast<int>(fields.size()) - 1, lm->CurrentFieldIndex + 3) << "after field " << i + 1;
        // Fields in play lie end to end on the road, the current one with full detail.
        for (int p = lm->RecycledBelow() + 1; p < static_cast<int>(fields.size()); ++p) {
            Node* prev = fields[p - 1]->Sector();
            Node* next = fields[p]->Sector();
            EXPECT_GE(next->Position().x, prev->Child(0)->Position().x - 1e-3f);
            EXPECT_FLOAT_EQ(next->Position().y, 0.0f);
        }
        EXPECT_EQ(fields[lm->CurrentFieldIndex]->LOD->Level(), 0);
        // Fresh grass but for what the saw cut where the character was put down.
        EXPECT_GT(lm->CurrentField()->GrassLeft, 0.98f);
    }
    EXPECT_EQ(completed.values.back(), 30);
    EXPECT_EQ(lm->Level(), 31);
    EXPECT_EQ(StoredSettings::GetInt("Level", -1), 30);
}

}  // namespace
}  // namespace gr::test
