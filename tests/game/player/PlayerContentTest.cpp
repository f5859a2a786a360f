// The shipped player: the character from primitives with the default saw, and its channels.
#include "tests/game/player/PlayerFixture.h"

#include "content/player/PlayerContent.h"
#include "game/player/PlayerInput.h"

namespace gr::test {
namespace {

using PlayerContent = Fixture;

// Uses the plain Fixture with its own World, so the player comes from the shipped assets and not
// from the small catalogue that PlayerTest builds.
TEST_F(PlayerContent, ShippedPlayerCarriesTheDefaultSawAndAnswersItsChannels) {
    {
        // The inner block ends the world inside the test body, before the fixture's TearDown runs.
        World world;
        ASSERT_TRUE(content::player::LoadPlayerAssets(world));
        auto nodes = content::player::AddPlayer(world, Vector3(5, 0, -3));
        test::Step(world, 3);
        auto* c = nodes.character->GetComponent<CharacterControll>();
        ASSERT_NE(c, nullptr);
        ASSERT_NE(c->SawInventory(), nullptr);
        ASSERT_NE(c->SawInventory()->CurrentItem(), nullptr);
        EXPECT_EQ(c->SawInventory()->CurrentItem()->ItemID, "saw_default");
        Saw* saw = c->SawInventory()->SawComponent();
        ASSERT_NE(saw, nullptr);
        EXPECT_NE(saw->LeftHandGoal(), nullptr);
        EXPECT_EQ(c->Inventory->CurrentItem(), nullptr);

        // The checks follow Raise without a Step between them, so the listeners have to act inside
        // the call. A listener that waited for the next frame would fail here.
        world.Assets().Find<BoolEvent>(content::player::kBoosterChannel)->Raise(true);
        EXPECT_TRUE(c->IsMount);
        EXPECT_TRUE(c->GrassCutterMount()->ActiveSelf());
        EXPECT_EQ(nodes.camera->GetComponent<PlayerInput>()->CameraSpeed(), 3.0f);
        world.Assets().Find<BoolEvent>(content::player::kBoosterChannel)->Raise(false);
        EXPECT_FALSE(c->IsMount);
        // The saw is at 2.0 once the booster is over, and that is the starting point for the next
        // check: one shrink takes off 0.1, giving 1.9.
        EXPECT_EQ(saw->GetScaleValue(), 2.0f);
        world.Assets().Find<VoidEvent>(content::player::kSawShrinkChannel)->Raise();
        EXPECT_NEAR(saw->GetScaleValue(), 1.9f, 1e-6f);
        world.Assets().Find<IntEvent>(content::player::kCameraLockChannel)->Raise(1);
        EXPECT_EQ(nodes.camera->GetComponent<PlayerInput>()->LockCode(), 1);

        // An outfit takes the body's bones and hides the plain cap while worn.
        auto* collection = world.Assets().Find<InventoryCollection>("InventoryCollection");
        InventoryOutfit* hat = nullptr;
        // The loop has no break, so with two equal ids the last one would win. A missing outfit
        // leaves hat null and stops the test at the assert.
        for (auto& o : collection->AllOutfitsList)
            if (o->ItemID == "outfit_wizard") hat = o.Get();
        ASSERT_NE(hat, nullptr);
        Node* cap = nodes.character->Find("Hips/Spine/Head/Cap");
        ASSERT_NE(cap, nullptr);
        c->Inventory->ChangeItem(hat);
        EXPECT_FALSE(cap->ActiveSelf());
        c->Inventory->ChangeItem(nullptr);
        EXPECT_TRUE(cap->ActiveSelf());
    }
}

}  // namespace
}  // namespace gr::test
