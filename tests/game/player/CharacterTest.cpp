// The character's walking, coasting, mount and saw holder.
#include "tests/game/player/PlayerFixture.h"

#include "engine/anim/Animator.h"

#include <cmath>

namespace gr::test {
namespace {

// False as soon as one component is NaN or infinite.
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const Quaternion& q) { return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z); }

// The direction is written once and then left to decay. One step plus the 60 in the loop make 61
// frames, and (1 - 1/60)^61 is about 0.36, which is why the final speed must lie between 0.3 and
// 0.4.
TEST_F(PlayerTest, ReleasedDirectionCoastsAndKeepsTurning) {
    CharacterControll* c = MakeCharacter();
    Step();
    c->TargetDirection = Vector3(1, 0, 0);  // full speed to +x, facing +z
    Step();
    const Vector3 afterOne = c->node().Position();
    EXPECT_GT(afterOne.x, 0.0f);
    // About 1.7 % lost per frame at 60 frames per second.
    EXPECT_NEAR(Math::Magnitude(c->TargetDirection), 1.0f - 1.0f / 60.0f, 1e-4f);
    // The first step is measured from the origin, where the character starts.
    float lastStep = Math::Distance(afterOne, Vector3(0));
    Vector3 last = afterOne;
    for (int i = 0; i < 60; ++i) {
        Step();
        const float stepLength = Math::Distance(c->node().Position(), last);
        // Each step may be no longer than the one before; the small allowance absorbs float
        // rounding in the positions.
        EXPECT_LT(stepLength, lastStep + 1e-5f);
        lastStep = stepLength;
        last = c->node().Position();
    }
    // Still turning toward +x while it slows.
    EXPECT_GT(c->node().Forward().x, 0.9f);
    EXPECT_GT(c->Speed(), 0.3f);
    EXPECT_LT(c->Speed(), 0.4f);
}

// Normalising a direction whose squared length has become zero would divide by zero, and a single
// NaN would then stay in position and rotation for good.
TEST_F(PlayerTest, LongCoastingEndsStillAndNeverTurnsToNaN) {
    CharacterControll* c = MakeCharacter();
    Step();
    c->TargetDirection = Vector3(0.7071f, 0, 0.7071f);
    // Ten minutes without input: the direction's squared length falls far below what a float
    // holds while the direction itself is not yet zero.
    Step(36000);
    EXPECT_TRUE(Finite(c->node().Position()));
    EXPECT_TRUE(Finite(c->node().Rotation()));
    EXPECT_TRUE(Finite(c->TargetDirection));
    const Vector3 p = c->node().Position();
    // One more second must not move the character at all, so the comparison is exact: even a tiny
    // leftover drift fails.
    Step(60);
    EXPECT_EQ(c->node().Position(), p);
}

TEST_F(PlayerTest, MowingChangesRateAndSpeedOnTheNextFrame) {
    // The last two values are the walking and the mowing speed, the first two the matching rates.
    // Per frame that is 8/60 = 0.133 and 4/60 = 0.067 units.
    CharacterControll* c = MakeCharacter({10, 6, 8, 4});
    Step();
    auto stepLength = [&](bool mowing) {
        c->IsMowing = mowing;
        // Written anew on each call, because the step before has already shortened it. The frame
        // moves by the full direction and decays it afterwards: decaying first would give 0.131
        // instead of 0.133, well outside the tolerance.
        c->TargetDirection = Vector3(0, 0, 1);
        const Vector3 before = c->node().Position();
        Step();
        return Math::Distance(c->node().Position(), before);
    };
    EXPECT_NEAR(stepLength(false), 8.0f / 60.0f, 1e-4f);
    EXPECT_NEAR(stepLength(true), 4.0f / 60.0f, 1e-4f);
}

TEST_F(PlayerTest, HeightIsFlattenedEveryFrame) {
    CharacterControll* c = MakeCharacter();
    Step();
    // No direction is set, so x and z must come back exactly as placed and only the 0.4 of height
    // may vanish.
    c->node().SetPosition(Vector3(1, 0.4f, 2));
    Step();
    EXPECT_EQ(c->node().Position(), Vector3(1, 0, 2));
}

TEST_F(PlayerTest, MountAndDismount) {
    CharacterControll* c = MakeCharacter({10, 6, 7, 5});
    Node* mount = world->CreateNode("Mount", &c->node());
    mount->SetActive(false);
    c->SetGrassCutterMount(mount);
    Step(2);
    Saw* saw = c->SawInventory()->SawComponent();
    ASSERT_NE(saw, nullptr);
    Node* sawInstance = c->SawInventory()->ItemInstance();
    // A scale different from the 2.0 expected after dismounting, so the check below shows that
    // dismounting sets the scale and does not bring back the earlier one.
    saw->SetScaleValue(1.3f);

    // Mounting swaps the two nodes at once: the checks follow without a frame in between.
    c->OnMountGrassCutter(true);
    EXPECT_TRUE(c->IsMount);
    EXPECT_FALSE(sawInstance->ActiveSelf());
    EXPECT_TRUE(mount->ActiveSelf());
    // Mowing or not: rate 4 and 15 units per second, and the animation stands.
    for (bool mowing : {false, true}) {
        // Direction and flag are set again in each pass, so both start from full length and must
        // cover 15/60 = 0.25 units.
        c->IsMowing = mowing;
        c->TargetDirection = Vector3(0, 0, 1);
        const Vector3 before = c->node().Position();
        Step();
        EXPECT_NEAR(Math::Distance(c->node().Position(), before), 15.0f / 60.0f, 1e-4f);
        EXPECT_EQ(c->GetComponent<Animator>()->GetFloat("Speed"), 0.0f);
    }
    // While mounted, both rates are equal and both speeds are equal, which is why the mowing flag
    // makes no difference above.
    EXPECT_EQ(c->MovementParams(), (MovmentParams{4, 4, 15, 15}));

    c->OnMountGrassCutter(false);
    EXPECT_FALSE(c->IsMount);
    EXPECT_EQ(saw->GetScaleValue(), 2.0f);
    EXPECT_TRUE(sawInstance->ActiveSelf());
    EXPECT_FALSE(mount->ActiveSelf());
    // The values given to MakeCharacter must survive the mount unchanged, or the character would
    // keep riding speed on foot.
    EXPECT_EQ(c->MovementParams(), (MovmentParams{10, 6, 7, 5}));
    c->IsMowing = false;
    c->TargetDirection = Vector3(0, 0, 1);
    Step();
    // The animator gets the speed from before this frame's decay; the decayed value, 0.983, would
    // fail here.
    EXPECT_NEAR(c->GetComponent<Animator>()->GetFloat("Speed"), 1.0f, 1e-5f);
}

// Nothing is stored beforehand, so the default saw has to be granted as well as equipped. It
// counts as owned with no shards, and the stored key shows that the ownership reached the settings
// and not just memory.
TEST_F(PlayerTest, NewPlayerCarriesTheDefaultSawWithItsHandGoals) {
    CharacterControll* c = MakeCharacter();
    Step(2);
    SawInventory* saws = c->SawInventory();
    EXPECT_EQ(saws->CurrentItem(), defaultSaw);
    EXPECT_TRUE(saws->IsItemOwned(defaultSaw));
    EXPECT_EQ(saws->GetOwnedShardsCount(defaultSaw), 0);
    EXPECT_TRUE(StoredSettings::HasKey("saw_default"));
    ASSERT_NE(c->GrassCutter.Get(), nullptr);
    EXPECT_EQ(c->GrassCutter.Get(), saws->ItemInstance());
    IKSetup* ik = c->GetComponent<IKSetup>();
    // The hands must aim at goals on the carried instance itself, since those move with the saw.
    EXPECT_EQ(ik->_leftHandGoals[0].Get(), saws->SawComponent()->LeftHandGoal());
    EXPECT_EQ(ik->_rightHandGoals[0].Get(), saws->SawComponent()->RightHandGoal());
}

// Both stored ids name items that do not exist, and the two holders differ in what follows: the
// outfit slot stays empty, while the saw slot falls back to its default. A stale selection does
// not cost the player the outfits already owned.
TEST_F(PlayerTest, StaleStoredOutfitEquipsNothingWhileTheSawHolderEquipsTheDefault) {
    StoredSettings::SetString("CurrentOutfit", "outfit_renamed");
    StoredSettings::SetString("CurrentItem", "saw_renamed");
    StoredSettings::SetInt("outfit_a", 1);
    CharacterControll* c = MakeCharacter();
    Step(2);
    EXPECT_EQ(c->Inventory->CurrentItem(), nullptr);
    EXPECT_EQ(c->Inventory->ItemInstance(), nullptr);
    EXPECT_TRUE(c->Inventory->IsItemOwned(outfitA));
    EXPECT_EQ(c->SawInventory()->CurrentItem(), defaultSaw);
}

TEST_F(PlayerTest, StoredSawIsEquippedOverTheDefault) {
    // Selection, ownership and level are stored before the character is made, so that its holders
    // find them when they start.
    StoredSettings::SetString("CurrentItem", "saw_a");
    StoredSettings::SetInt("saw_a", 1);
    StoredSettings::SetInt("Blade:level:", 4);
    CharacterControll* c = MakeCharacter();
    Step(2);
    EXPECT_EQ(c->SawInventory()->CurrentItem(), sawA);
    const Saw* saw = c->SawInventory()->SawComponent();
    EXPECT_EQ(saw->UpgradeInfo().CurrentLevel, 4);
    // At level 4 the radius is 4 as well.
    EXPECT_EQ(saw->UpgradeInfo().CurrentRadius, 4);
    EXPECT_EQ(saw->UpgradeInfo().MaxLevel, 20);  // rare
}

TEST_F(PlayerTest, PreviewHolderLeavesTheCharactersSawAlone) {
    CharacterControll* c = MakeCharacter();
    Step(2);
    Node* carried = c->GrassCutter.Get();
    Node* previewNode = world->CreateNode("Preview");
    auto* preview = previewNode->AddComponent<SawInventory>();
    // The type is set before the holder's first frame. Both holders are the same component, so
    // without it the preview could take over the character's GrassCutter and hand goals.
    preview->SetPreviewType(SawInventory::PreviewType::Inventory);
    Step();
    // The change must show in the preview's own current item and nowhere on the character.
    preview->ChangeItem(sawA);
    EXPECT_EQ(c->GrassCutter.Get(), carried);
    EXPECT_EQ(c->SawInventory()->CurrentItem(), defaultSaw);
    EXPECT_EQ(c->GetComponent<IKSetup>()->_leftHandGoals[0].Get(), c->SawInventory()->SawComponent()->LeftHandGoal());
    EXPECT_EQ(preview->CurrentItem(), sawA);
}

}  // namespace
}  // namespace gr::test
