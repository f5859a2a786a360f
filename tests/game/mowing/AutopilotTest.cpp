// The autopilot's two decisions: which grass to walk to, and how to drag the finger for it.
#include "game/autopilot/Autopilot.h"
#include "game/player/PlayerInput.h"
#include "support/TestWorld.h"
#include "game/mowing/MowingFixture.h"

#include <gtest/gtest.h>

namespace gr::test {
namespace {

TEST(Autopilot, DragWalksTheWantedWay) {
    for (const Vector3 want : {Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(-1, 0, 0), Vector3(0.6f, 0, -0.8f)}) {
        Vector3 walked;
        ASSERT_TRUE(PlayerInput::ToWorldDirection(Autopilot::DragFor(want), walked));
        EXPECT_NEAR(walked.x, want.x, 1e-4) << want.x << "," << want.z;
        EXPECT_NEAR(walked.z, want.z, 1e-4) << want.x << "," << want.z;
    }
}

TEST(Autopilot, KeepsToItsLaneAndFinishesTheLastBlades) {
    World world;
    FieldData* field = MakeField(world);
    const FieldParams& p = field->Params;
    std::vector<std::uint8_t> skip;
    // Heading along the road in the middle of the field: the next grass is ahead in the same
    // lane, not the nearer grass beside it.
    const Vector3 at = p.GetPosition(Cell(40, 40));
    int chosen = Autopilot::ChooseCell(*field, at, Vector3(1, 0, 0), skip);
    ASSERT_GE(chosen, 0);
    EXPECT_EQ(chosen / FieldParams::TEXTURE_SIZE, 40);
    EXPECT_GT(chosen % FieldParams::TEXTURE_SIZE, 40);

    // Only one blade left, close by: it is still chosen; none left: nothing is.
    for (CellColor& c : field->Params.grassColors) c.w = 0;
    field->Params.grassColors[Cell(41, 40)].w = 1;
    EXPECT_EQ(Autopilot::ChooseCell(*field, at, Vector3(1, 0, 0), skip), Cell(41, 40));
    skip.assign(FieldParams::kCellCount, 0);
    skip[Cell(41, 40)] = 1;  // given up as out of reach
    EXPECT_EQ(Autopilot::ChooseCell(*field, at, Vector3(1, 0, 0), skip), -1);
}

}  // namespace
}  // namespace gr::test
