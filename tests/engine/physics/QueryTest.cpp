/*
 * Each test builds its own small World, places colliders at known positions and checks a Physics
 * query against distances worked out by hand. Colliders are told apart mostly by node name, so the
 * names given at creation are part of the expected results. Most queries run with no fixed step
 * before them, so they must see nodes as they stand at the moment of the call. The cases go from
 * rays and their filters through result order, overlaps and sphere casts to moved, disabled and
 * destroyed nodes and meshes.
 */
#include "PhysicsTestUtil.h"

#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace gr {
namespace {
using test::BoxAt;
using test::SphereAt;

// A layer index, not a mask: nodes take it as it is, while queries need it shifted, as in 1 <<
// kCutting.
constexpr int kCutting = 10;

// Keeps the order of the query result, so comparing the names checks the order as well as the set.
std::vector<std::string> Names(const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->node().Name());
    return out;
}

TEST(PhysicsQuery, RayFromBelowHitsOnlyTheMaskedLayer) {
    World world;
    BoxAt(world, "saw", {0, 0.5f, 0}, {1, 1, 1}, kCutting);
    BoxAt(world, "other", {3, 0.5f, 0}, {1, 1, 1}, 0);
    RaycastHit hit;
    // The box is centred at y = 0.5 and 1 tall, so its underside is at y = 0, 5 units above the
    // origin. The normal points down, back towards the ray.
    ASSERT_TRUE(Physics::Raycast({0, -5, 0}, Math::kUp, hit, 10, 1 << kCutting));
    EXPECT_EQ(hit.collider->node().Name(), "saw");
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.y, -1.0f, 1e-4f);
    // A box does stand on this line, but on layer 0. The same ray with mask 1 << 0 hits it, which
    // shows that only the mask ruled it out.
    EXPECT_FALSE(Physics::Raycast({3, -5, 0}, Math::kUp, hit, 10, 1 << kCutting));
    EXPECT_TRUE(Physics::Raycast({3, -5, 0}, Math::kUp, hit, 10, 1 << 0));
    // Too short to reach.
    EXPECT_FALSE(Physics::Raycast({0, -5, 0}, Math::kUp, 4.9f, 1 << kCutting));
}

TEST(PhysicsQuery, RayHitsEachShapeAtItsSurface) {
    World world;
    SphereAt(world, "sphere", {0, 0, 10}, 1);
    Node* cap = world.CreateNode("capsule");
    cap->SetPosition({5, 0, 10});
    auto* cc = cap->AddComponent<CapsuleCollider>();
    cc->SetRadius(0.5f);
    cc->SetHeight(3);
    Node* rotated = BoxAt(world, "rotated", {10, 0, 10}, {2, 2, 2});
    rotated->SetRotation(Math::AngleAxis(45, Math::kUp));
    Node* scaled = BoxAt(world, "scaled", {15, 0, 10}, {1, 1, 1});
    scaled->SetLocalScale({1, 1, 4});

    // Expected distances come from the shapes. The capsule's straight part ends 1.5 - 0.5 = 1
    // above its centre, so at y = 1.4 the ray is 0.4 up the rounded end and meets it sqrt(0.25 -
    // 0.16) = 0.3 before z = 10. The box turned by 45 degrees shows an edge at half its diagonal,
    // sqrt(2), and the scaled one is 4 deep, so its face is at z = 8.
    struct Case {
        Vector3 origin, dir;
        const char* name;
        float distance;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 1}, "sphere", 9},
        {{5, 0.5f, 0}, {0, 0, 1}, "capsule", 9.5f},  // side
        {{5, 1.4f, 0}, {0, 0, 1}, "capsule", 9.7f},  // rounded end
        {{5, 10, 10}, {0, -1, 0}, "capsule", 8.5f},                                   // top cap
        {{10, 0, 0}, {0, 0, 1}, "rotated", 10 - std::sqrt(2.0f)},
        {{15, 0, 0}, {0, 0, 1}, "scaled", 8},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.origin, c.dir, hit, 100)) << c.name;
        EXPECT_EQ(hit.collider->node().Name(), c.name);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.name;
    }
}

TEST(PhysicsQuery, RayStartingInsideDoesNotHitThatCollider) {
    World world;
    BoxAt(world, "big", {0, 0, 0}, {4, 4, 4});
    SphereAt(world, "ball", {0, 0, 0}, 1);
    BoxAt(world, "far", {0, 0, 10}, {1, 1, 1});
    RaycastHit hit;
    // The origin lies inside both the box and the ball, and neither may report its far side as a
    // hit on the way out.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
    EXPECT_EQ(hit.collider->node().Name(), "far");
}

TEST(PhysicsQuery, TriggersIncludedUnlessAskedOtherwise) {
    World world;
    BoxAt(world, "trigger", {0, 0, 5}, {1, 1, 1}, 0, true);
    BoxAt(world, "solid", {0, 0, 10}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->node().Name(), "trigger");
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, kInfinity, kAllLayers, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->node().Name(), "solid");
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 5}, 1, kAllLayers, QueryTriggerInteraction::Ignore).size(), 0u);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 5}, 1).size(), 1u);
    // Changes the default used by calls that pass no interaction. An explicit Ignore or Collide
    // still wins, as the next two checks show for Collide.
    Physics::SetQueriesHitTriggers(false);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 5}, 1).size(), 0u);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 5}, 1, kAllLayers, QueryTriggerInteraction::Collide).size(), 1u);
    RaycastHit cast;
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.2f, {0, 0, 1}, cast));
    EXPECT_EQ(cast.collider->node().Name(), "solid");
}

TEST(PhysicsQuery, RaycastAllAndBuffersAreNearestFirst) {
    World world;
    // Created far to near, so creation order differs from distance order.
    BoxAt(world, "c", {0, 0, 30}, {1, 1, 1});
    BoxAt(world, "b", {0, 0, 20}, {1, 1, 1});
    BoxAt(world, "a", {0, 0, 10}, {1, 1, 1});
    auto all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider->node().Name(), "a");
    EXPECT_EQ(all[1].collider->node().Name(), "b");
    EXPECT_EQ(all[2].collider->node().Name(), "c");
    RaycastHit one[1];
    // With room for one hit out of three, the buffer must hold the nearest, not the first one
    // found: "a" was created last.
    ASSERT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, {0, 0, 1}, one), 1);
    EXPECT_EQ(one[0].collider->node().Name(), "a");
    RaycastHit two[2];
    // Seen from z = 40 the order turns round, and "a", now the farthest, is the one that doesn't
    // fit.
    ASSERT_EQ(Physics::RaycastNonAlloc({0, 0, 40}, {0, 0, -1}, two), 2);
    EXPECT_EQ(two[0].collider->node().Name(), "c");
    EXPECT_EQ(two[1].collider->node().Name(), "b");
}

TEST(PhysicsQuery, BoxOverlapFindsExactlyTheCollidersInside) {
    World world;
    BoxAt(world, "inside", {0, 0, 0}, {1, 1, 1});
    SphereAt(world, "touching", {2.4f, 0, 0}, 0.5f);     // reaches x = 1.9 < 2
    SphereAt(world, "nearCorner", {2.4f, 2.4f, 0}, 0.5f);  // its bounds overlap, the sphere does not
    BoxAt(world, "outside", {5, 0, 0}, {1, 1, 1});
    BoxAt(world, "otherLayer", {0, 1, 0}, {1, 1, 1}, 3);
    // The second argument is half the size, so the box spans -2 to 2. The corner sphere's centre
    // is 0.4 off in both x and y, about 0.57 from the edge and beyond its radius of 0.5.
    auto found = Physics::OverlapBox({0, 0, 0}, {2, 2, 2}, Math::kIdentity, ~(1 << 3));
    EXPECT_EQ(Names(found), (std::vector<std::string>{"inside", "touching"}));
    // Turned by 45 degrees, the box reaches 2.83 along x.
    auto turned = Physics::OverlapBox({0, 0, 0}, {2, 2, 2}, Math::AngleAxis(45, Math::kUp), ~(1 << 3));
    // At z = 0 the corner sphere's centre, x = 2.4, is now within the box's reach, leaving only
    // the 0.4 gap in y, which is less than its radius.
    EXPECT_EQ(Names(turned), (std::vector<std::string>{"inside", "touching", "nearCorner"}));
    Collider* first[1];
    ASSERT_EQ(Physics::OverlapBoxNonAlloc({0, 0, 0}, {10, 10, 10}, first), 1);
    EXPECT_EQ(first[0]->node().Name(), "inside");  // creation order
}

TEST(PhysicsQuery, SphereAndCapsuleOverlaps) {
    World world;
    BoxAt(world, "box", {0, 0, 0}, {2, 2, 2});
    SphereAt(world, "ball", {0, 0, 5}, 1);
    auto names = [](std::vector<Collider*> v) { return Names(v); };
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 2.9f}, 1.95f)), (std::vector<std::string>{"box", "ball"}));
    // The box's edge is 0.8 away in x and in y, about 1.13 in all, so a radius of 1 falls short
    // although the bounds overlap.
    EXPECT_EQ(names(Physics::OverlapSphere({1.8f, 1.8f, 0}, 1)), (std::vector<std::string>{}));  // corner gap
    EXPECT_EQ(names(Physics::OverlapCapsule({2.5f, 0, 0}, {2.5f, 0, -5}, 1.6f)), (std::vector<std::string>{"box"}));
    // The segment runs 3 above both centres: 2 from the box's top and 2 from the ball's surface,
    // both within 2.1.
    EXPECT_EQ(names(Physics::OverlapCapsule({0, 3, 0}, {0, 3, 5}, 2.1f)),
              (std::vector<std::string>{"box", "ball"}));
    EXPECT_TRUE(Physics::CheckSphere({0, 0, 6.5f}, 0.6f));
    EXPECT_FALSE(Physics::CheckSphere({0, 0, 6.5f}, 0.4f));
}

TEST(PhysicsQuery, SphereCastStopsAtFirstSurfaceAndSkipsWhatItStartsIn) {
    World world;
    BoxAt(world, "start", {0, 0, 0}, {1, 1, 1});
    BoxAt(world, "wall", {0, 0, 10}, {4, 4, 1});
    SphereAt(world, "ball", {3, 0, 5}, 1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->node().Name(), "wall");
    // Distance is how far the sphere's centre travels, the wall's face at 9.5 less the radius 0.5,
    // while the hit point lies on the face itself.
    EXPECT_NEAR(hit.distance, 9.0f, 2e-2f);
    EXPECT_NEAR(hit.point.z, 9.5f, 2e-2f);
    // Passing the ball 1.4 units off its centre: a sphere of 0.5 touches it.
    ASSERT_TRUE(Physics::SphereCast({1.6f, 0, 0}, 0.5f, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->node().Name(), "ball");
}

TEST(PhysicsQuery, QueriesSeeNodesMovedThisFrame) {
    World world;
    Node* parent = world.CreateNode("carrier");
    Node* saw = BoxAt(world, "saw", {0, 0, 0}, {1, 1, 1}, kCutting, true, parent);
    test::Step(world, 1);
    // No step runs after this move, so the queries below must pick up the parent's new position by
    // themselves.
    parent->SetPosition({20, 0, 0});
    EXPECT_TRUE(Physics::Raycast({20, -5, 0}, Math::kUp, 10, 1 << kCutting));
    EXPECT_FALSE(Physics::Raycast({0, -5, 0}, Math::kUp, 10, 1 << kCutting));
    saw->SetLocalScale({4, 1, 1});
    // Scaled to 4 wide, the saw spans x = 18 to 22. At its old width it ended at 20.5 and this ray
    // would miss.
    EXPECT_TRUE(Physics::Raycast({21.8f, -5, 0}, Math::kUp, 10, 1 << kCutting));
    Bounds b = saw->GetComponent<Collider>()->bounds();
    EXPECT_NEAR(b.Min().x, 18, 1e-4f);
    EXPECT_NEAR(b.Max().x, 22, 1e-4f);
    EXPECT_NEAR(b.center.x, 20, 1e-4f);
    EXPECT_NEAR(b.Size().y, 1, 1e-4f);
}

TEST(PhysicsQuery, DisabledAndInactiveCollidersAreNotFound) {
    World world;
    Node* a = BoxAt(world, "a", {0, 0, 5}, {1, 1, 1});
    Node* b = BoxAt(world, "b", {0, 0, 10}, {1, 1, 1});
    RaycastHit hit;
    a->GetComponent<Collider>()->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->node().Name(), "b");
    b->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    a->GetComponent<Collider>()->SetEnabled(true);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->node().Name(), "a");
    // Destruction has to take effect for queries at once, without waiting for a step.
    world.Destroy(a);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
}

TEST(PhysicsQuery, ClosestPointAndMeshCollider) {
    World world;
    Node* box = BoxAt(world, "box", {0, 0, 0}, {2, 2, 2});
    auto* bc = box->GetComponent<Collider>();
    EXPECT_EQ(bc->ClosestPoint({5, 0.5f, 0}), Vector3(1, 0.5f, 0));
    // A point already inside comes back unchanged instead of being moved to the surface.
    EXPECT_EQ(bc->ClosestPoint({0.2f, 0.1f, 0}), Vector3(0.2f, 0.1f, 0));
    Node* ball = SphereAt(world, "ball", {10, 0, 0}, 1);
    Vector3 p = ball->GetComponent<Collider>()->ClosestPoint({10, 5, 0});
    EXPECT_NEAR(p.y, 1, 1e-5f);

    // A ramp of two triangles: a ray from above hits it, one from the side misses.
    Node* ground = world.CreateNode("ground");
    ground->SetPosition({0, 0, 20});
    auto* mesh = ground->AddComponent<MeshCollider>();
    // Both triangles lie flat at local y = 0 and share a diagonal. Their winding gives an upward
    // normal, which the ray check below expects.
    mesh->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1, 10, 21}, -Math::kUp, hit));
    EXPECT_EQ(hit.collider, mesh);
    EXPECT_NEAR(hit.distance, 10, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
    // The mesh is a thin surface at y = 0: a sphere of 0.5 reaches it from 0.4 up but not from
    // 0.6.
    EXPECT_EQ(Physics::OverlapSphere({0, 0.4f, 20}, 0.5f).size(), 1u);
    EXPECT_EQ(Physics::OverlapSphere({0, 0.6f, 20}, 0.5f).size(), 0u);
    // Bad indices are refused and keep the old mesh.
    mesh->SetMesh({{0, 0, 0}}, {0, 1, 2});
    // The refused call had a single vertex, so indices 1 and 2 were out of range. Six indices
    // means that the two triangles are still there.
    EXPECT_EQ(mesh->Indices().size(), 6u);
}

}  // namespace
}  // namespace gr
