// Leftover patches vanish only off screen; the clippings follow the grass under the edge markers.
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "game/grass/BonusGrassCollect.h"
#include "game/grass/GrassMowingParticles.h"
#include "game/grass/GrassScrapsRemove.h"
#include "support/TestWorld.h"
#include "game/mowing/MowingFixture.h"

#include <gtest/gtest.h>

namespace gr::test {
namespace {

// Cuts everything but a square patch of side `side` at (c0, r0) and marks its border cells as
// candidates, as mowing around it would.
void LeavePatch(FieldData& f, int c0, int r0, int side, int columns = -1) {
    if (columns < 0) columns = side;
    for (int i = 0; i < FieldParams::kCellCount; ++i) {
        const int c = i % FieldParams::TEXTURE_SIZE, r = i / FieldParams::TEXTURE_SIZE;
        const bool inPatch = c >= c0 && c < c0 + columns && r >= r0 && r < r0 + side;
        if (!inPatch) f.Params.grassColors[i].w = 0;
    }
    f.Params.AddCandidate(Cell(c0, r0));
}

Camera* CameraLookingAt(World& world, const Vector3& target) {
    Node* n = world.CreateNode("Camera");
    n->SetPosition(target + Vector3(0, 10, -6));
    n->SetRotation(Math::LookRotation(Vector3(0, -10, 6), Math::kUp));
    return n->AddComponent<Camera>();
}

TEST(GrassScrapsRemove, SmallPatchesGoOnlyWhileOffScreen) {
    struct Case {
        int side, columns;
        bool cut;
    };
    // 9 cells under a limit of 10 go; 10 cells do not.
    for (const Case c : {Case{3, 3, true}, Case{2, 5, false}}) {
        World world;
        FieldData* field = MakeField(world);
        LeavePatch(*field, 60, 60, c.side, c.columns);
        const int cells = c.side * c.columns;
        Node* host = world.CreateNode("Grass");
        auto* scraps = host->AddComponent<GrassScrapsRemove>();
        scraps->_isScrapsCount = 10;
        scraps->SetFieldData(field);
        test::Step(world);  // Start: the screen rectangle

        // In view: nothing is taken.
        Camera* camera = CameraLookingAt(world, field->Params.GetPosition(Cell(61, 61)));
        scraps->Tick(*camera);
        EXPECT_EQ(field->Params.CountUncut(), cells);
        EXPECT_TRUE(scraps->Waiting().empty());

        // Turned away (the patch behind the camera counts as off screen).
        camera->node().SetRotation(Math::LookRotation(Vector3(0, 0, -1), Math::kUp));
        scraps->Tick(*camera);
        EXPECT_EQ(field->Params.CountUncut(), c.cut ? 0 : cells) << cells << " cells";
        EXPECT_TRUE(field->Params.potentialScrapsList.empty());
    }
}

TEST(GrassScrapsRemove, QueuedCellsOnScreenWaitAndARecycledFieldForgetsThem) {
    World world;
    FieldData* field = MakeField(world);
    LeavePatch(*field, 60, 60, 3);
    Node* host = world.CreateNode("Grass");
    auto* scraps = host->AddComponent<GrassScrapsRemove>();
    scraps->_isScrapsCount = 10;
    scraps->SetFieldData(field);
    test::Step(world);
    // A narrow view on the patch's far corner: the candidate at the near corner is off screen,
    // so the patch is queued, and only its cells off screen are cut.
    Camera* camera = CameraLookingAt(world, field->Params.GetPosition(Cell(62, 62)));
    camera->fieldOfView = 2;
    scraps->Tick(*camera);
    const int left = field->Params.CountUncut();
    EXPECT_GT(left, 0);
    EXPECT_LT(left, 9);
    EXPECT_EQ(static_cast<int>(scraps->Waiting().size()), left);

    host->SetActive(false);  // the sector goes back to the pool
    EXPECT_TRUE(scraps->Waiting().empty());
}

// Five markers in a row over the field, under a parent of scale `scale`.
GrassMowingParticles* MakeEmitter(World& world, FieldData* field, const Vector3& at, float scale = 1) {
    Node* saw = world.CreateNode("Saw");
    saw->SetLocalScale(Vector3(scale));
    Node* node = world.CreateNode("Particles", saw);
    node->AddComponent<ParticleSystem>();
    for (int i = 0; i < 5; ++i) world.CreateNode("Marker", node)->SetLocalPosition(at + Vector3(0.3f * i, 0, 0));
    auto* p = node->AddComponent<GrassMowingParticles>();
    p->SetField(field);
    return p;
}

TEST(GrassMowingParticles, RatePerKeptTriangle) {
    struct Case {
        Vector3 at;
        float scale;
        float rate;
        std::size_t triangles;
    };
    const Case cases[] = {
        {Vector3(5, 0, 5), 1, 40, 2},       // five markers over grass: triangles at markers 1 and 3
        {Vector3(5, 0, 5), 2, 80, 2},       // the saw's scale multiplies the rate
        {Vector3(-20, 0, -20), 1, 0, 0},    // outside the field
    };
    for (const Case& c : cases) {
        World world;
        FieldData* field = MakeField(world);
        GrassMowingParticles* p = MakeEmitter(world, field, c.at / c.scale, c.scale);
        test::Step(world);
        EXPECT_FLOAT_EQ(p->Rate(), c.rate);
        EXPECT_EQ(p->TriangleColors().size(), c.triangles);
        EXPECT_FLOAT_EQ(p->Emitter(0)->emission.rateOverTime, c.rate);
        if (c.triangles == 2) {
            EXPECT_EQ(p->Triangles(), (std::vector<std::uint32_t>{1, 2, 0, 3, 4, 2}));
        }
    }
}

TEST(GrassMowingParticles, FirstOfTheFourCellsWithGrassGivesTheColour) {
    World world;
    FieldData* field = MakeField(world, CellColor(0, 1, 0, 1));
    std::array<int, 4> around{};
    const Vector3 at(10.1f, 0, 10.1f);
    ASSERT_TRUE(field->Params.GetIndicesClosestTo(at, around));
    field->Params.grassColors[around[0]].w = 0;
    field->Params.grassColors[around[1]] = CellColor(1, 0, 0, 1);
    Color c;
    EXPECT_TRUE(GrassMowingParticles::CheckIsClear(field, at, c, around));
    EXPECT_EQ(c, Color(1, 0, 0, 1));
    for (int i : around) field->Params.grassColors[i].w = 0;
    EXPECT_FALSE(GrassMowingParticles::CheckIsClear(field, at, c, around));
}

TEST(GrassMowingParticles, HandOverKeepsTheMarkersAndNotTheTemplatesEmitter) {
    World world;
    FieldData* field = MakeField(world);
    Template tpl("Clippings", [](Node& root) {
        root.AddComponent<ParticleSystem>();
        root.GetWorld().CreateNode("Dust", &root)->AddComponent<ParticleSystem>();
    });
    Node* saw = world.CreateNode("Saw");
    Node* authored = world.CreateNode("Markers", saw);
    for (int i = 0; i < 5; ++i) world.CreateNode("Marker", authored)->SetLocalPosition(Vector3(5 + 0.3f * i, 0, 5));
    auto* p = authored->AddComponent<GrassMowingParticles>();
    p->_particleTemplate = Ref<Template>(&tpl);
    p->SetField(field);
    Ref<GrassMowingParticles> first(p);
    test::Step(world, 2);
    // The first emitter handed over and died; its successor sits under the saw.
    EXPECT_FALSE(first);
    GrassMowingParticles* next = saw->GetComponentInChildren<GrassMowingParticles>();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, p);
    EXPECT_EQ(next->node().Parent(), saw);
    EXPECT_NE(next->Emitter(1), nullptr);
    // With the emitter child taken as a marker, every triangle would shift and one be lost.
    EXPECT_EQ(next->Triangles(), (std::vector<std::uint32_t>{1, 2, 0, 3, 4, 2}));
    EXPECT_FLOAT_EQ(next->Rate(), 40);
}

TEST(GrassMowingParticles, EnabledAgainStartsAtRateZero) {
    World world;
    FieldData* field = MakeField(world);
    GrassMowingParticles* p = MakeEmitter(world, field, Vector3(5, 0, 5));
    test::Step(world);
    ASSERT_GT(p->Emitter(0)->emission.rateOverTime, 0);
    p->SetEnabled(false);
    p->SetEnabled(true);
    EXPECT_EQ(p->Emitter(0)->emission.rateOverTime, 0);
}

}  // namespace
}  // namespace gr::test

namespace gr::test {
namespace {

TEST(BonusGrassCollect, StreamsForAWhileThenRestoresTheClippings) {
    World world;
    Node* saw = world.CreateNode("Saw");
    auto* clippings = saw->AddComponent<ParticleSystem>();
    clippings->main.startLifetime = MinMax(0.6f);
    clippings->main.startSpeed = MinMax(3, 5);
    Node* sack = world.CreateNode("Sack");
    auto* bonus = sack->AddComponent<BonusGrassCollect>();
    auto* field = sack->AddComponent<ParticleSystemForceField>();
    bonus->SetParticles(clippings);
    test::Step(world, 110, 0.02f);  // 2.2 s
    EXPECT_TRUE(bonus->IsActive());
    EXPECT_FLOAT_EQ(clippings->main.startSpeed.min, 30);
    EXPECT_TRUE(clippings->externalForces.enabled);
    ASSERT_EQ(clippings->externalForces.influenceList.size(), 1u);
    EXPECT_EQ(clippings->externalForces.influenceList[0].Get(), field);
    test::Step(world, 400, 0.02f);  // 10.2 s
    EXPECT_FALSE(bonus->IsActive());
    EXPECT_FLOAT_EQ(clippings->main.startLifetime.max, 0.6f);
    EXPECT_FLOAT_EQ(clippings->main.startSpeed.min, 3);
    EXPECT_FLOAT_EQ(clippings->main.startSpeed.max, 5);
    EXPECT_FALSE(clippings->externalForces.enabled);
    EXPECT_FALSE(clippings->trigger.enabled);
}

}  // namespace
}  // namespace gr::test
