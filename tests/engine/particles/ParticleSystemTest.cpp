// Particle systems on the CPU: emission, shapes, modules, play state, forces and triggers.
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace gr {
namespace test {
// No shared header ties this to its definition in TriggerVolume.cpp, so the parameters must be
// kept the same in both places; a mismatch appears only when linking.
Ref<Collider> MakeBoxTrigger(World& world, const Vector3& position, const Vector3& size);
}
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Gives a quiet baseline: nothing is emitted unless a test asks for it, particles stay where they
// are born, and a life of 10 s outlasts the runs that keep it, so counts do not drop through age.
ParticleSystem* MakeSystem(World& world, const char* name = "ps", Node* parent = nullptr) {
    Node* n = world.CreateNode(name, parent);
    auto* ps = n->AddComponent<ParticleSystem>();
    ps->main.startLifetime = 10.0f;
    ps->main.startSpeed = 0.0f;
    ps->emission.rateOverTime = 0;
    return ps;
}

TEST(ParticleEmission, RateOverTimeBurstsDistanceAndTheLiveCap) {
    struct Case {
        const char* name;
        // Rate counts particles per second and perUnit per unit travelled: 30 per second over 60
        // frames of 1/60 s gives 30, and 2 per unit over 3 units gives 6.
        float rate, perUnit;
        // In the cycle case, 4 particles repeated 3 times at 0.1 s intervals come to 12, all well
        // within its one second.
        std::vector<ParticleBurst> bursts;
        int cap;
        float moveX;  // per frame
        int frames;
        int expected;
    };
    const std::vector<Case> cases = {
        {"rate over time", 30, 0, {}, 1000, 0, 60, 30},
        {"burst at start", 0, 0, {{0.0f, 5, 1, 0.1f}}, 1000, 0, 10, 5},
        {"burst cycles", 0, 0, {{0.0f, 4, 3, 0.1f}}, 1000, 0, 60, 12},
        {"rate over distance", 0, 2, {}, 1000, 0.1f, 31, 6},  // 30 moves of 0.1 units
        {"live cap", 0, 0, {{0.0f, 50, 1, 0.1f}}, 7, 0, 5, 7},
        {"standing still over distance", 0, 5, {}, 1000, 0, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case keeps systems from earlier cases out of the step.
        World world;
        auto* ps = MakeSystem(world);
        ps->emission.rateOverTime = c.rate;
        ps->emission.rateOverDistance = c.perUnit;
        ps->emission.bursts = c.bursts;
        ps->main.maxParticles = c.cap;
        ps->Play();
        for (int f = 0; f < c.frames; ++f) {
            // Moved ahead of the step so that the step sees the new position and can emit for the
            // distance covered.
            ps->GetNode()->SetPosition(ps->GetNode()->Position() + Vector3(c.moveX, 0, 0));
            test::Step(world, 1, kDt);
        }
        // The margin of one allows for a particle that falls on either side of a frame boundary.
        EXPECT_NEAR(ps->ParticleCount(), c.expected, 1);
    }
}

TEST(ParticleModules, GravityColourAndSizeOverLifetime) {
    World world;
    auto* ps = MakeSystem(world);
    ps->main.startLifetime = 2.0f;
    ps->main.gravityModifier = 1.0f;
    ps->main.startSize = 0.5f;
    ps->main.startColor = MinMaxColor(Color(1, 0, 0, 1));
    ps->colorOverLifetime.enabled = true;
    // White fading to transparent black gives 0.5 in every channel at half life, alpha included.
    ps->colorOverLifetime.color.keys = {{0, Colors::kWhite}, {1, Color(0, 0, 0, 0)}};
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.size = Curve::Linear(0, 1, 1, 3);
    ps->Emit(1);
    // Advances this system alone, without a world step. One second is half of the 2 s life, so
    // both lifetime modules are read at 0.5, and gravity has added 9.81 downward.
    ps->Simulate(1.0f);
    ASSERT_EQ(ps->ParticleCount(), 1);
    const Particle& p = ps->Particles()[0];
    EXPECT_NEAR(p.velocity.y, -9.81f, 1e-4);
    EXPECT_NEAR(p.color.r, 0.5f, 1e-4);  // red start colour times the half-way grey
    EXPECT_NEAR(p.color.g, 0.0f, 1e-4);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-4);
    EXPECT_NEAR(p.size, 1.0f, 1e-4);     // 0.5 x 2 at half its life
    // Brings the age to 2.01 s, just past the 2 s life. All reads through p come before this,
    // since the particle it refers to ends here.
    ps->Simulate(1.01f);
    EXPECT_EQ(ps->ParticleCount(), 0);   // past its lifetime
}

TEST(ParticleShapes, MeshEdgesGiveVertexColoursAndTheNormalOffset) {
    World world;
    auto* ps = MakeSystem(world);
    auto mesh = Mesh::Create("edges");
    // The three used vertices lie in a line from x = 0 to 2, so each edge does too. The unused one
    // is at x = 5 and red, so picking it would break both the range and the colour check.
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 0, 0}});
    mesh->SetNormals({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
    const Color grass(0.2f, 0.7f, 0.1f, 1);
    mesh->SetColors({grass, grass, grass, Colors::kRed});  // vertex 3 is in no triangle
    mesh->SetTriangles({1, 2, 0});
    ps->shape.shapeType = ParticleShapeType::MeshEdge;
    ps->shape.mesh = mesh;
    ps->shape.normalOffset = 2.0f;
    ps->main.startColor = MinMaxColor(Colors::kWhite);
    ps->Emit(50);
    ASSERT_EQ(ps->ParticleCount(), 50);
    for (const Particle& p : ps->Particles()) {
        // Every corner of the triangle has the same colour, so any point along an edge must give
        // exactly that one; the white start colour leaves it unchanged.
        EXPECT_EQ(p.startColor, grass);
        EXPECT_NEAR(p.position.y, 2.0f, 1e-5);
        EXPECT_GE(p.position.x, -1e-5);
        EXPECT_LE(p.position.x, 2.0f + 1e-5);
    }
    // Start colour set at run time tints what the mesh gives.
    ps->Clear();
    // The red channel becomes 0.5 x 0.2 = 0.1. The clear before it makes index 0 the new particle
    // and not one of the fifty.
    ps->main.startColor = MinMaxColor(Color(0.5f, 1, 1, 1));
    ps->Emit(1);
    EXPECT_NEAR(ps->Particles()[0].startColor.r, 0.1f, 1e-5);
}

TEST(ParticleShapes, ConeSphereAndBoxStayInsideTheirShapes) {
    World world;
    auto* ps = MakeSystem(world);
    // The cone check measures the angle of the velocity, which has no direction at speed zero.
    ps->main.startSpeed = 1.0f;
    ps->shape.radius = 2.0f;
    ps->shape.angle = 30.0f;
    ps->shape.shapeType = ParticleShapeType::Cone;
    ps->Emit(200);
    for (const Particle& p : ps->Particles()) {
        // Particles are read straight after emission, before any time passes, so they still sit on
        // the cone's base disc in the plane z = 0.
        EXPECT_NEAR(p.position.z, 0, 1e-5);
        EXPECT_LE(glm::length(Vector2(p.position)), 2.0f + 1e-4);
        EXPECT_LE(Math::Angle(p.velocity, Math::kForward), 30.0f + 1e-2);
    }
    // Old particles have to go before each change of shape, or the next loop would test them
    // against the wrong bounds.
    ps->Clear();
    ps->shape.shapeType = ParticleShapeType::Sphere;
    ps->shape.radiusThickness = 0;  // the surface
    ps->Emit(100);
    for (const Particle& p : ps->Particles()) EXPECT_NEAR(glm::length(p.position), 2.0f, 1e-4);
    ps->Clear();
    ps->shape.shapeType = ParticleShapeType::Box;
    // These are full edge lengths, so positions reach half of each: 1, 2 and 3.
    ps->shape.boxSize = {2, 4, 6};
    ps->Emit(100);
    for (const Particle& p : ps->Particles()) {
        EXPECT_LE(std::abs(p.position.x), 1.0f);
        EXPECT_LE(std::abs(p.position.y), 2.0f);
        EXPECT_LE(std::abs(p.position.z), 3.0f);
    }
}

TEST(ParticleSpace, LocalParticlesMoveWithTheEmitterWorldOnesStay) {
    World world;
    for (auto space : {ParticleSimulationSpace::Local, ParticleSimulationSpace::World}) {
        auto* ps = MakeSystem(world);
        ps->main.simulationSpace = space;
        ps->shape.shapeType = ParticleShapeType::Point;
        ps->Emit(1);
        // The move comes after the emission: a local particle is carried along to x = 10, while a
        // world one stays at 0.
        ps->GetNode()->SetPosition({10, 0, 0});
        test::Step(world, 1, kDt);
        // Particle positions are stored in the system's own simulation space, and DrawMatrix takes
        // them to world space, so the same expression serves both modes.
        const Vector3 worldPos = Vector3(ps->DrawMatrix() * Vector4(ps->Particles()[0].position, 1));
        EXPECT_NEAR(worldPos.x, space == ParticleSimulationSpace::Local ? 10.0f : 0.0f, 1e-4);
        const Bounds b = ps->GetBounds();
        EXPECT_TRUE(b.Contains(worldPos));
    }
}

TEST(ParticlePlayback, PlayStopClearWithChildrenAndPlayOnActivation) {
    World world;
    auto* parent = MakeSystem(world, "parent");
    auto* child = MakeSystem(world, "child", parent->GetNode());
    for (auto* s : {parent, child}) s->emission.rateOverTime = 60;
    EXPECT_TRUE(parent->IsPlaying());  // play on awake
    test::Step(world, 10, kDt);
    parent->Stop();
    EXPECT_FALSE(child->IsEmitting());
    const int left = child->ParticleCount();
    EXPECT_GT(left, 0);
    test::Step(world, 10, kDt);
    EXPECT_EQ(child->ParticleCount(), left);  // stopped: no new ones, the old ones live on
    // Passing false limits the clear to this system; the plain call further down reaches the child
    // as well, as Stop did above.
    parent->Clear(false);
    EXPECT_EQ(parent->ParticleCount(), 0);
    EXPECT_EQ(child->ParticleCount(), left);
    parent->Clear();
    EXPECT_EQ(child->ParticleCount(), 0);

    // Switching the parent node off and on again restarts both systems, even though they had been
    // stopped.
    parent->GetNode()->SetActive(false);
    parent->GetNode()->SetActive(true);
    EXPECT_TRUE(parent->IsEmitting());
    EXPECT_TRUE(child->IsEmitting());
    child->main.playOnAwake = false;
    child->Stop(false, true);
    // The same switch must now leave the child stopped, because its playOnAwake is off.
    parent->GetNode()->SetActive(false);
    parent->GetNode()->SetActive(true);
    EXPECT_FALSE(child->IsPlaying());

    // A system that does not loop stops emitting after its duration.
    auto* once = MakeSystem(world, "once");
    once->main.loop = false;
    once->main.duration = 0.5f;
    // Emission ends at 0.5 s and the last particles die 0.2 s later, so a one-second run leaves
    // the system neither emitting nor holding particles.
    once->main.startLifetime = 0.2f;
    once->emission.rateOverTime = 60;
    once->Play();
    test::Step(world, 60, kDt);
    EXPECT_FALSE(once->IsAlive());
}

TEST(ParticleForces, ForceFieldsPushTheParticlesTheyInfluence) {
    World world;
    Node* fieldNode = world.CreateNode("field");
    auto* field = fieldNode->AddComponent<ParticleSystemForceField>();
    field->directional = {0, 10, 0};
    field->startRange = 50;  // full strength anywhere near
    field->endRange = 100;
    // Acts in the same region but is not in the influence list, so any x velocity would show that
    // the list was ignored.
    auto* other = world.CreateNode("other")->AddComponent<ParticleSystemForceField>();
    other->directional = {100, 0, 0};
    other->endRange = 100;
    auto* ps = MakeSystem(world);
    ps->externalForces.enabled = true;
    ps->externalForces.influenceList = {Ref<ParticleSystemForceField>(field)};
    ps->Emit(1);
    // An acceleration of 10 for 0.5 s gives 5. The second run, with the module off, must neither
    // add to that nor take it away.
    ps->Simulate(0.5f);
    EXPECT_NEAR(ps->Particles()[0].velocity.y, 5.0f, 1e-4);
    EXPECT_NEAR(ps->Particles()[0].velocity.x, 0.0f, 1e-4);
    ps->externalForces.enabled = false;
    ps->Simulate(0.5f);
    EXPECT_NEAR(ps->Particles()[0].velocity.y, 5.0f, 1e-4);
}

TEST(ParticleTrigger, EnteringAColliderKillsOrCallsBackOnce) {
    World world;
    auto box = test::MakeBoxTrigger(world, {0, 0, 5}, {4, 4, 2});
    test::Step(world, 1, kDt);
    auto* ps = MakeSystem(world);
    ps->shape.shapeType = ParticleShapeType::Point;
    ps->main.startSpeed = 6.0f;  // along +z: into the box within a second
    ps->shape.angle = 0;
    // With angle 0 and a tiny radius every particle flies along +z. The box spans z = 4 to 6, so
    // at speed 6 they enter after about 0.67 s, frame 40 of the 60.
    ps->shape.shapeType = ParticleShapeType::Cone;
    ps->shape.radius = 0.01f;
    ps->trigger.enabled = true;
    ps->trigger.colliders = {box};
    ps->trigger.enter = ParticleTriggerAction::Callback;
    int entered = 0;
    // The particle arrives by reference, so a handler can change it in place.
    ps->trigger.onEnter = [&](Particle& p, Collider&) {
        ++entered;
        p.color = Colors::kRed;
    };
    ps->Emit(3);
    for (int i = 0; i < 60; ++i) ps->Simulate(kDt);
    EXPECT_EQ(entered, 3);  // each particle once, although it stays inside for a while
    ps->Clear();
    // Particles live 10 s and the run lasts 1 s, so an empty system can only come from the kill on
    // entry.
    ps->trigger.enter = ParticleTriggerAction::Kill;
    ps->Emit(3);
    for (int i = 0; i < 60; ++i) ps->Simulate(kDt);
    EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST(ParticleDrawing, OneBatchOfCameraFacingQuads) {
    World world;
    auto* ps = MakeSystem(world);
    ps->Emit(25);
    // Called before DrawMesh so that the mesh holds the current particles: 25 quads of 4 vertices
    // and 2 triangles make 100 and 50.
    ps->PrepareDraw();
    const Mesh* m = ps->DrawMesh();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->SubMeshCount(), 1);
    EXPECT_EQ(m->VertexCount(), 100);
    EXPECT_EQ(m->TriangleCount(), 50);
    EXPECT_EQ(m->UV2().size(), 100u);  // corner offsets for the view-facing quads
    ASSERT_TRUE(ps->GetSharedMaterial());
    EXPECT_EQ(ps->GetSharedMaterial()->GetShader()->name, "particles");
}

}  // namespace
}  // namespace gr
