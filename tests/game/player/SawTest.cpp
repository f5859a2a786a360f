// The saw's growth, shrink and upgrades.
#include "tests/game/player/PlayerFixture.h"

#include "game/inventory/SaveManager.h"

namespace gr::test {
namespace {

class SawTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        Saw::SetGrassLeftSource([this] { return grassLeft; });
        character = MakeCharacter();
        Step(2);
        saw = character->SawInventory()->SawComponent();
        ASSERT_NE(saw, nullptr);
    }
    float grassLeft = 1;
    CharacterControll* character = nullptr;
    Saw* saw = nullptr;
};

TEST_F(SawTest, GrowsWithTheGrassCutClampedToTwo) {
    grassLeft = 0.99f;
    Step();
    // 0.01 of the field in one tick of 1/60 s: 0.01 x 150 / 60.
    EXPECT_NEAR(saw->GetScaleValue(), 1.025f, 1e-4f);
    saw->SetScaleValue(1);
    grassLeft = 0.49f;  // half a field in one tick: +1.25
    Step();
    EXPECT_EQ(saw->GetScaleValue(), 2.0f);
    EXPECT_NEAR(saw->node().LocalScale().x, 4.0f, 1e-5f);  // default 2 x value 2
    EXPECT_EQ(saw->node().LocalScale().y, 1.0f);
    EXPECT_NEAR(saw->node().LocalScale().z, 6.0f, 1e-5f);
}

TEST_F(SawTest, NewFieldNeverShrinksAndMountedSawDoesNotGrow) {
    grassLeft = 0.9f;
    Step();
    const float grown = saw->GetScaleValue();
    grassLeft = 1.0f;  // the next field
    Step();
    EXPECT_EQ(saw->GetScaleValue(), grown);
    character->OnMountGrassCutter(true);
    grassLeft = 0.5f;
    Step();
    character->OnMountGrassCutter(false);
    EXPECT_EQ(saw->GetScaleValue(), 2.0f);
}

TEST_F(SawTest, ShrinkFloorIsOne) {
    struct Case {
        float before, after;
    } cases[] = {{2.0f, 1.9f}, {1.05f, 1.0f}, {1.0f, 1.0f}, {0.5f, 1.0f}};
    for (const Case& c : cases) {
        saw->SetScaleValue(c.before);
        character->OnSawShrink();
        EXPECT_NEAR(saw->GetScaleValue(), c.after, 1e-6f) << c.before;
    }
}

TEST_F(SawTest, UpgradeFromNineToTenWidensAndPushesOut) {
    StoredSettings::SetInt("Garden:level:", 9);
    character->SawInventory()->ChangeItem(defaultSaw);
    Step();
    saw = character->SawInventory()->SawComponent();
    Step();
    const Vector3 startPosition = saw->node().Position();  // level 9 placement
    ASSERT_EQ(saw->UpgradeInfo().CurrentLevel, 9);
    saw->UpgradeSaw();
    EXPECT_EQ(StoredSettings::GetInt("Garden:level:"), 10);
    Step();
    EXPECT_EQ(saw->UpgradeInfo().CurrentRadius, 10);
    EXPECT_NEAR(saw->node().LocalScale().x, 2.0f * 1.10f, 1e-5f);
    EXPECT_NEAR(saw->node().LocalScale().z, 3.0f * 1.10f, 1e-5f);
    // The start distance 1.5 was measured at level 9's place; level 10 sits 10 % of it further.
    EXPECT_NEAR(saw->node().LocalPosition().z, 1.5f + 0.15f, 1e-4f);
    EXPECT_GT(saw->node().Position().z, startPosition.z);
}

TEST_F(SawTest, LevelKeysComeFromTheEquippedSawOnly) {
    SaveManager* save = SaveManager::Instance();
    saw->UpgradeSaw();
    EXPECT_EQ(StoredSettings::GetInt("Garden:level:"), 1);
    // Two saws with one name share a level.
    InventoryUpgradedItem* twin = AddSaw("saw_twin", "Garden", ItemRarity::Epic, 1);
    character->SawInventory()->GainItem(twin, 1);
    Step();
    EXPECT_EQ(character->SawInventory()->SawComponent()->UpgradeInfo().CurrentLevel, 1);
    // Nothing equipped: the level reads 0 and nothing is stored. The twin's saw is the one taken
    // off; it is destroyed, and its memory lasts until the frame's end.
    Saw* equipped = character->SawInventory()->SawComponent();
    ASSERT_NE(equipped, nullptr);
    Ref<Saw> equippedRef(equipped);
    character->SawInventory()->ChangeItem(nullptr);
    EXPECT_FALSE(equippedRef);
    StoredSettings::DeleteKey("Garden:level:");
    save->SaveSawLevel(*equipped);
    EXPECT_EQ(save->LoadSawLevel(*equipped), 0);
    EXPECT_FALSE(StoredSettings::HasKey(":level:"));
    EXPECT_FALSE(StoredSettings::HasKey("Garden:level:"));
}

}  // namespace
}  // namespace gr::test
