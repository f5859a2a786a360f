// A component is in a tick's list only if its class overrides that tick: colliders, renderers and
// rectangles cost nothing per frame, whatever their number.
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

using namespace gr;

namespace {

struct Inert : Component {
    int value = 0;
};
// The override is private, as many of the game's are.
class PrivateUpdate : public Component {
    void Update() override { ++updates; }

public:
    int updates = 0;
};
struct LateAndFixed : Component {
    void LateUpdate() override {}
    void FixedUpdate() override {}
};
// Inherits its base's override: it ticks too.
class DerivedUpdate : public PrivateUpdate {};

static_assert(TicksOf<Inert>() == 0);
static_assert(TicksOf<PrivateUpdate>() == kTickUpdate);
static_assert(TicksOf<DerivedUpdate>() == kTickUpdate);
static_assert(TicksOf<LateAndFixed>() == (kTickLateUpdate | kTickFixedUpdate));
static_assert(TicksOf<BoxCollider>() == 0);
static_assert(TicksOf<MeshRenderer>() == 0);
static_assert(TicksOf<RectTransform>() == 0);
static_assert(TicksOf<Image>() == 0);

TEST(TickLists, AComponentIsOnlyInTheListsOfTheTicksItsClassOverrides) {
    World world;
    Node* n = world.CreateNode("n");
    n->AddComponent<Inert>();
    auto* update = n->AddComponent<PrivateUpdate>();
    n->AddComponent<LateAndFixed>();
    n->AddComponent<DerivedUpdate>();
    for (int i = 0; i < 100; ++i) world.CreateNode("quiet")->AddComponent<Inert>();
    test::Step(world, 3);
    World::TickCounts counts = world.TickListSizes();
    EXPECT_EQ(counts.update, 2u);
    EXPECT_EQ(counts.lateUpdate, 1u);
    EXPECT_EQ(counts.fixedUpdate, 1u);
    EXPECT_EQ(update->updates, 3) << "a private override still ticks";
    world.Destroy(update);
    test::Step(world);
    EXPECT_EQ(world.TickListSizes().update, 1u);
}

}  // namespace
