// The ride-on mower of the booster mows: it carries its own cutting disc, as wide as the mower.
#include "engine/physics/Collider.h"
#include "game/grass/GrassMower.h"
#include "game/grass/GrassMowerMount.h"
#include "game/mowing/MowingFixture.h"
#include "game/player/CharacterControll.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace gr::test {
namespace {

TEST(RideOnMower, AMountedCharacterCutsAStripAsWideAsTheMower) {
    World world;
    FieldData* field = MakeField(world);
    Node* body = world.CreateNode("Character");
    auto* character = body->AddComponent<CharacterControll>();
    Node* mount = world.CreateNode("GrassCutterMount", body);
    mount->SetActive(false);
    character->SetGrassCutterMount(mount);
    auto* fitter = world.CreateNode("MowerMount")->AddComponent<GrassMowerMount>();
    fitter->SetEnabled(false);
    fitter->FitMount(*mount);
    fitter->FitMount(*mount);  // fitted once
    ASSERT_NE(fitter->MountCutter(), nullptr);
    EXPECT_EQ(mount->Children().size(), 2u) << "the cutting disc and the row of edge markers";
    body->SetPosition(field->Params.GetPosition(Cell(40, 40)));
    Step(world);
    EXPECT_FALSE(fitter->MountCutter()->ActiveInHierarchy()) << "walking, the mower and its cutter are put away";

    character->OnMountGrassCutter(true);
    Step(world);
    Node* cutter = fitter->MountCutter();
    ASSERT_TRUE(cutter->ActiveInHierarchy());
    const int cut = GrassMower::Mow(*field, *cutter->GetComponent<SphereCollider>(), true);
    EXPECT_GT(cut, 15);
    // The disc sits under the deck, a little ahead of the rider: 0.75 either side of the middle.
    EXPECT_FALSE(Uncut(*field, Cell(40, 41)));
    EXPECT_FALSE(Uncut(*field, Cell(38, 41)));
    EXPECT_FALSE(Uncut(*field, Cell(42, 41)));
    EXPECT_TRUE(Uncut(*field, Cell(44, 41)));
    EXPECT_TRUE(Uncut(*field, Cell(36, 41)));
    // Mowing does not slow the rider.
    EXPECT_EQ(character->MovementParams().MowingSpeedFactor, character->MovementParams().NormalSpeedFactor);

    character->OnMountGrassCutter(false);
    Step(world);
    EXPECT_FALSE(cutter->ActiveInHierarchy());
}

}  // namespace
}  // namespace gr::test
