/*
 * Checks lazily created singletons, cached data assets, a reloading countdown, unclamped
 * interpolation and a camera visibility test. The singleton cases share state that belongs to the
 * type and outlives a World: once an instance is destroyed or the world quits, access yields null
 * until a reset. They therefore run on the CoreTest fixture, whose reset has a test of its own
 * here. The countdown, interpolation and visibility cases need no such reset and use plain TEST.
 */
#include "CoreTestSupport.h"

#include "engine/scene/Scene.h"
#include "game/core/Countdown.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/core/Extensions.h"
#include "game/player/Saw.h"
#include "game/vehicles/Garages.h"
#include "game/world/WorldCommon.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>

namespace gr::test {
namespace {

using ::testing::ElementsAre;

class Gadget : public Singleton<Gadget> {
public:
    // Shows up in the created node's name and in the warning after shutdown, so the expected
    // strings below change with it.
    static constexpr const char* kTypeName = "gr::test::Gadget";
};

class Catalogue : public DataAssetSingleton<Catalogue> {};

using SingletonTest = CoreTest;

TEST_F(SingletonTest, CreatesOneNamedSurvivorOnDemand) {
    World world;
    world.CreateScene("Main");
    Gadget* g = Gadget::Instance();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetNode()->Name(), "gr::test::Gadget (Singleton)");
    // The world has a scene "Main", yet the new node lands in the separate scene for objects that
    // survive scene loads.
    EXPECT_EQ(g->GetNode()->SceneName(), "DontDestroyOnLoad");
    EXPECT_EQ(Gadget::Instance(), g);
    EXPECT_EQ(world.FindObjectsOfType<Gadget>().size(), 1u);
}

TEST_F(SingletonTest, FindsTheActiveOneInTheScene) {
    World world;
    // The inactive one is created first, so a search that ignored the active state could return it
    // instead of the placed one.
    world.CreateNode("Inactive")->AddComponent<Gadget>()->GetNode()->SetActive(false);
    Gadget* placed = world.CreateNode("Placed")->AddComponent<Gadget>();
    EXPECT_EQ(Gadget::Instance(), placed);
}

TEST_F(SingletonTest, AfterQuitEveryAccessWarnsAndYieldsNothing) {
    World world;
    Gadget* g = Gadget::Instance();
    ASSERT_NE(g, nullptr);
    world.Quit();
    // Recording starts after the valid access and the quit, so the list holds exactly one warning
    // per access below.
    LogRecorder log;
    EXPECT_EQ(Gadget::Instance(), nullptr);
    EXPECT_EQ(Gadget::Instance(), nullptr);
    EXPECT_THAT(log.Of(LogLevel::Warning), ElementsAre("[Singleton] Instance 'gr::test::Gadget' already destroyed. Returning null.",
                                                       "[Singleton] Instance 'gr::test::Gadget' already destroyed. Returning null."));
}

TEST_F(SingletonTest, DestroyingAnyInstanceShutsTheTypeDownUntilTheTestReset) {
    World world;
    // This component was never handed out by Instance(), which shows that destroying any Gadget
    // shuts the type down.
    Gadget* spare = world.CreateNode("Spare")->AddComponent<Gadget>();
    world.Destroy(spare);
    {
        LogRecorder quiet;
        EXPECT_EQ(Gadget::Instance(), nullptr);
    }
    Gadget::ResetForTesting();
    EXPECT_NE(Gadget::Instance(), nullptr);
}

// The base fixture's reset, as a test that follows this one sees it.
TEST_F(SingletonTest, TheBaseFixtureResetsTheGamesClassWideState) {
    // The reference value is the first draw of this test; drawing again moves the source on, so an
    // equal value at the end shows a restart.
    const std::uint64_t firstDraw = WorldRandom().NextU64();
    WorldRandom().NextU64();
    World world;
    world.Destroy(world.CreateNode("Spare")->AddComponent<Gadget>());  // shuts the type down
    // Every value set from here on differs from the one expected after the reset, for example 12
    // against 0 and 0.25 against 1.
    GarageHandler::CurrentIndex = 12;
    GarageBoosterHandler::CanDestroyGarbage = false;
    Saw::SetGrassLeftSource([] { return 0.25f; });
    DateTimeText::SetClockForTesting([] { return DateTimeText::Earliest(); });
    ResetProcessState();
    EXPECT_NE(Gadget::Instance(), nullptr);
    EXPECT_EQ(GarageHandler::CurrentIndex, 0);
    EXPECT_TRUE(GarageBoosterHandler::CanDestroyGarbage);
    EXPECT_EQ(Saw::GrassLeftOf(nullptr), 1.0f);
    EXPECT_NE(DateTimeText::Now(), DateTimeText::Earliest());
    EXPECT_EQ(WorldRandom().NextU64(), firstDraw) << "the roadside's random source starts again";
}

TEST_F(SingletonTest, DataAssetSingletonCachesTheFirstLoaded) {
    World world;
    // Unlike Gadget, a missing asset is not created, and the null is not remembered: the next
    // access finds "First".
    EXPECT_EQ(Catalogue::Instance(), nullptr);
    auto* first = world.Assets().Create<Catalogue>("First");
    world.Assets().Create<Catalogue>("Second");
    EXPECT_EQ(Catalogue::Instance(), first);
    // Destroying the cached asset does not shut the type down; the next access looks again and
    // finds the one that is left.
    world.Assets().Destroy(first);
    EXPECT_EQ(Catalogue::Instance()->Name(), "Second");
}

TEST(CountdownTest, ThicksTrueEveryThirdCallAndReloads) {
    Countdown c(3);
    std::vector<bool> got;
    for (int i = 0; i < 6; ++i) got.push_back(c.Thick());
    EXPECT_THAT(got, ElementsAre(false, false, true, false, false, true));
    // With 1 left, the next call reaches the end, returns true and reloads the starting value 3.
    c.value = 1;
    EXPECT_TRUE(c.Thick());
    EXPECT_EQ(c.value, 3);
}

TEST(ExtensionsTest, InterpolationIsUnclamped) {
    struct Case {
        float got, want;
    };
    // Factors outside 0 to 1 extrapolate: Lerp(2, 4, 2) is 2 + 2 * 2 = 6. Remap(5, 10, 20, 100, 0)
    // has the factor -0.5, and 100 - 0.5 * -100 gives 150.
    for (Case k : {Case{Extensions::Lerp(2, 4, 0.5f), 3}, Case{Extensions::Lerp(2, 4, 2), 6}, Case{Extensions::Lerp(2, 4, -1), 0},
                   Case{Extensions::InverseLerp(2, 4, 5), 1.5f}, Case{Extensions::InverseLerp(2, 4, 1), -0.5f},
                   Case{Extensions::Remap(15, 10, 20, 0, 100), 50}, Case{Extensions::Remap(30, 10, 20, 0, 100), 200},
                   Case{Extensions::Remap(5, 10, 20, 100, 0), 150}})
        EXPECT_FLOAT_EQ(k.got, k.want);
}

// A renderer whose world bounds are set by the test.
class BoxRenderer : public Renderer {
public:
    Bounds GetBounds() const override { return bounds; }
    Bounds bounds;
};

TEST(ExtensionsTest, VisibilityAgainstACameraFrustum) {
    World world;
    auto* camera = world.CreateNode("Camera")->AddComponent<Camera>();  // at the origin, looking along +z
    // Places the far plane between the visible boxes near z = 10 and the last box, which starts at
    // z = 150.
    camera->farClipPlane = 100;
    auto* box = world.CreateNode("Box")->AddComponent<BoxRenderer>();
    struct Case {
        Vector3 mn, mx;
        bool visible;
    };
    for (Case k : {Case{Vector3(-1, -1, 9), Vector3(1, 1, 11), true},      // ahead
                   Case{Vector3(-1, -1, -11), Vector3(1, 1, -9), false},   // behind
                   Case{Vector3(30, -1, 9), Vector3(32, 1, 11), false},    // far to the right
                   Case{Vector3(1, -1, 9), Vector3(30, 1, 11), true},      // straddles the right plane
                   Case{Vector3(-1, -1, 150), Vector3(1, 1, 160), false}}) {  // past the far plane
        box->bounds = Bounds::FromMinMax(k.mn, k.mx);
        EXPECT_EQ(Extensions::IsObjectVisible(*camera, *box), k.visible) << k.mn.x << "," << k.mn.z;
    }
}

}  // namespace
}  // namespace gr::test
