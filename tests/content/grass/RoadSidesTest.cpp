// The crossroad piece of the road: its sides and side road closed to the character, open to
// traffic.
#include "content/grass/GrassContent.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"
#include "game/core/Layers.h"
#include "game/world/WorldCommon.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace gr::test {
namespace {

using namespace content::grass;

// Walks a character-sized body against the piece's sides, then checks the layer rules that let
// traffic through the same closures.
TEST(CrossroadPiece, ItsSidesAndSideRoadAreClosedToTheCharacterButNotToTraffic) {
    World world;
    WorldLayers::IsolateLayers();
    // Placed away from the origin, so the starting points below are offsets from the piece.
    Node* crossroad = world.Instantiate(*CrossroadTemplate(world).Get(), Vector3(422, 0, 0), Math::kIdentity);
    ASSERT_TRUE(crossroad);

    // Up and down the side road, and along the road past it: the character stops at the sides.
    struct Walk {
        Vector3 from, step;
    };
    const float side = (kSideRoadStart + kSideRoadEnd) / 2;
    // Two walks go both ways along the middle of the side road; the other two start 1.5 inside
    // each end of the piece.
    for (const Walk& w : {Walk{{side, 0, 0}, {0, 0, 0.2f}}, Walk{{side, 0, 0}, {0, 0, -0.2f}}, Walk{{1.5f, 0, 0}, {0, 0, 0.2f}},
                          Walk{{kCrossroadLength - 1.5f, 0, 0}, {0, 0, -0.2f}}}) {
        Node* body = world.CreateNode("Character");
        body->SetPosition(crossroad->Position() + w.from);
        auto* mover = body->AddComponent<CharacterController>();
        mover->SetRadius(0.45f);
        mover->SetHeight(1.9f);
        // Half of the 1.9 height, so the capsule's bottom sits at the node's position.
        mover->SetCenter(Vector3(0, 0.95f, 0));
        Step(world, 1);
        // 400 moves of 0.2 ask for 80 units, so only a barrier keeps z within the limits.
        for (int i = 0; i < 400; ++i) mover->Move(w.step);
        const float z = body->Position().z;
        EXPECT_LT(z, kRoadFarSideZ) << "from x " << w.from.x;
        EXPECT_GT(z, kRoadNearSideZ) << "from x " << w.from.x;
        // Without this, a body stuck at its start would pass both limits.
        EXPECT_GT(std::abs(z), 20.0f) << "walked up to the side";
        world.Destroy(body);
    }

    int closures = 0;
    for (const char* name : {"SideRoadClosureFar", "SideRoadClosureNear"})
        if (Node* c = crossroad->Find(std::string("Sides/") + name)) {
            ++closures;
            EXPECT_EQ(c->Layer(), Layers::kRoadClosure);
        }
    // A missing node is skipped above, so the count is what reports it.
    EXPECT_EQ(closures, 2);
    EXPECT_FALSE(world.System<PhysicsWorld>().LayersCollide(WorldLayers::kTraffic, Layers::kRoadClosure));
    EXPECT_TRUE(world.System<PhysicsWorld>().LayersCollide(Layers::kDefault, Layers::kRoadClosure));
}

}  // namespace
}  // namespace gr::test
