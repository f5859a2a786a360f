// The mower cuts what its collider covers on the cutting layer, confirmed cell by cell.
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/core/Layers.h"
#include "game/grass/GrassMower.h"
#include "support/TestWorld.h"
#include "game/mowing/MowingFixture.h"

#include <gtest/gtest.h>

namespace gr::test {
namespace {

Collider* Sphere(World& world, const Vector3& at, float radius, int layer = Layers::kCutting) {
    Node* n = world.CreateNode("Cutter");
    n->SetLayer(layer);
    n->SetPosition(at);
    auto* s = n->AddComponent<SphereCollider>();
    s->SetTrigger(true);
    s->SetRadius(radius);
    return s;
}

TEST(GrassMower, CutsTheColliderShapeNotItsBox) {
    World world;
    FieldData* field = MakeField(world);
    // Centre over cell (20, 20); radius 1 covers about three cells each way.
    const Vector3 centre = field->Params.GetPosition(Cell(20, 20));
    Collider* sphere = Sphere(world, centre + Vector3(0, 0.2f, 0), 1.0f);
    test::Step(world);
    const int cut = GrassMower::Mow(*field, *sphere, true);
    EXPECT_GT(cut, 20);
    EXPECT_FALSE(Uncut(*field, Cell(20, 20)));
    EXPECT_FALSE(Uncut(*field, Cell(22, 20)));
    // The box's corner lies inside the bounds but outside the sphere: the ray misses it.
    EXPECT_TRUE(Uncut(*field, Cell(23, 23)));
    EXPECT_TRUE(Uncut(*field, Cell(17, 17)));
    // Far away nothing happens.
    EXPECT_TRUE(Uncut(*field, Cell(40, 40)));
    // Cut cells leave candidates at the edge of the cut, none inside it.
    EXPECT_TRUE(field->Params.IsCandidate(Cell(20, 24)) || field->Params.IsCandidate(Cell(20, 23)));
    EXPECT_FALSE(field->Params.IsCandidate(Cell(20, 20)));
    // Cutting again finds nothing left to cut.
    EXPECT_EQ(GrassMower::Mow(*field, *sphere, true), 0);
}

TEST(GrassMower, HitsAtMinusOneOrBelowAndOtherLayersDoNotCut) {
    struct Case {
        float hit;   // height of the collider's underside, where the upward ray hits
        int layer;
        bool heightTest;
        bool cut;
    };
    const Case cases[] = {
        {-1.0f, Layers::kCutting, true, false},   // hit exactly at -1
        {-1.5f, Layers::kCutting, true, false},
        {-0.9f, Layers::kCutting, true, true},
        {-1.5f, Layers::kCutting, false, true},   // the every-field variant takes any hit
        {0.5f, Layers::kDefault, true, false},    // not the cutting layer
    };
    for (const Case& c : cases) {
        World world;
        FieldData* field = MakeField(world);
        Node* n = world.CreateNode("Slab");
        n->SetLayer(c.layer);
        const Vector3 centre = field->Params.GetPosition(Cell(10, 10));
        n->SetPosition(Vector3(centre.x, c.hit + 0.05f, centre.z));
        auto* box = n->AddComponent<BoxCollider>();
        box->SetSize(Vector3(0.2f, 0.1f, 0.2f));
        test::Step(world);
        GrassMower::Mow(*field, *box, c.heightTest);
        EXPECT_EQ(!Uncut(*field, Cell(10, 10)), c.cut) << "hit " << c.hit << " layer " << c.layer;
    }
}

TEST(GrassMower, BoxOutsideTheFieldCutsNothing) {
    World world;
    FieldData* field = MakeField(world);
    Collider* sphere = Sphere(world, Vector3(-10, 0, -10), 2.0f);
    test::Step(world);
    EXPECT_EQ(GrassMower::Mow(*field, *sphere, true), 0);
    EXPECT_EQ(field->Params.CountUncut(), FieldParams::kCellCount);
}

}  // namespace
}  // namespace gr::test
