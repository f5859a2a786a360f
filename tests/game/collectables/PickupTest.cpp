// A pickup is credited exactly once, whatever starts its collection.
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"
#include "game/collectables/FlyingCollectables.h"
#include "game/collectables/StarSpawner.h"
#include "game/core/LevelManager.h"
#include "game/core/Singleton.h"
#include "game/core/CoreTestSupport.h"
#include "support/Fixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace gr::test {
namespace {

// At 0.02 s a frame, 50 frames make one second; the frame counts below are chosen by that.
constexpr float kDt = 0.02f;

class PickupTest : public Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        // With a fixed seed, whatever the pickups draw at random comes out the same on each run.
        Random::SetGlobalSeed(3);
        manager = AddDisabledLevelManager(world);
        pickup.build = [](Node& root) {
            root.GetWorld().CreateNode("Look", &root);
            auto* p = root.AddComponent<FlyingCollectables>();
            root.AddComponent<Rigidbody>();
            // The pickup has a solid collider and a trigger, both switched off at first, and is
            // told which is which through its two fields.
            auto* solid = root.AddComponent<SphereCollider>();
            solid->SetEnabled(false);
            auto* trigger = root.AddComponent<SphereCollider>();
            trigger->SetTrigger(true);
            trigger->SetEnabled(false);
            p->_collider = Ref<Collider>(solid);
            p->_trigger = Ref<Collider>(trigger);
        };
    }

    FlyingCollectables* Spawn(bool autoPick, Vector3 at = Vector3(0, 1, 0)) {
        // The copy is made inactive so that _autoPick is set before the pickup wakes; activating
        // it first would let it start with the default. The flag stays on the shared template, so
        // a test that needs active copies must set it back.
        pickup.defaultActive = false;
        Node* n = world.Instantiate(pickup, at, Math::kIdentity);
        auto* p = n->GetComponent<FlyingCollectables>();
        p->_autoPick = autoPick;
        n->SetActive(true);
        return p;
    }
    // Seconds until the star count changes (or `limit`).
    float TimeToCredit(float limit) {
        // Counts frames until the credit and turns them into seconds. Without a credit the result
        // is about `limit`, which then fails the caller's upper bound.
        const int before = manager->StarsCount();
        return test::StepUntil(world, [&] { return manager->StarsCount() != before; }, limit, kDt) * kDt;
    }

    World world;
    LevelManager* manager = nullptr;
    Template pickup{"Star", nullptr};
};

TEST_F(PickupTest, AutoPickedPickupIsCreditedOnceAfterItsFlight) {
    FlyingCollectables* p = Spawn(true);
    Ref<Node> node(&p->node());
    const float t = TimeToCredit(5);
    // The flight may last from 1.7 to 2.2 s; the slack of a frame or two allows for time passing
    // in whole steps, so 1.68 to 2.24 is accepted.
    EXPECT_GE(t, 1.7f - kDt);
    EXPECT_LE(t, 2.2f + 2 * kDt);
    EXPECT_EQ(manager->StarsCount(), 1);
    EXPECT_FALSE(node);
    test::Step(world, 200, kDt);  // the auto-pick timer's time passes
    EXPECT_EQ(manager->StarsCount(), 1);
}

TEST_F(PickupTest, UntouchedPickupIsCollectedByItsTimerAndTouchesCountOnce) {
    FlyingCollectables* p = Spawn(false);
    // With a timer of 1 s, the 10 frames below reach 0.2 s and nothing happens, 45 more reach 1.1
    // s and the collection has begun, and 150 more leave 3 s for the flight.
    p->_autoPickTime = 1;
    test::Step(world, 10, kDt);
    EXPECT_FALSE(p->IsCollecting());
    test::Step(world, 45, kDt);
    EXPECT_TRUE(p->IsCollecting());
    test::Step(world, 150, kDt);
    EXPECT_EQ(manager->StarsCount(), 1);

    FlyingCollectables* q = Spawn(false);
    test::Step(world, 5, kDt);
    SphereCollider* other = world.CreateNode("Player")->AddComponent<SphereCollider>();
    // The touch is reported by hand, without relying on physics. The second report comes while the
    // pickup is already being collected and must not add a credit: the count goes from 1 to 2.
    q->OnTriggerEnter(*other);
    q->OnTriggerEnter(*other);
    EXPECT_TRUE(q->IsCollecting());
    test::Step(world, 250, kDt);
    EXPECT_EQ(manager->StarsCount(), 2);
}

TEST_F(PickupTest, APickupFallingOffTheWorldIsLostWithoutCredit) {
    FlyingCollectables* p = Spawn(false, Vector3(0, -9.5f, 0));
    // Without its jump the pickup just falls from where it was put, with no ground beneath it.
    p->autoJump = false;
    Ref<Node> node(&p->node());
    test::Step(world, 60, kDt);
    EXPECT_FALSE(node);
    // Four more seconds are longer than a collection flight, so a credit still on its way would
    // show up.
    test::Step(world, 200, kDt);
    EXPECT_EQ(manager->StarsCount(), 0);
}

TEST_F(PickupTest, SpawnerThrowsStarsEvenFromTheOrigin) {
    // The character at the origin makes the throw direction zero: it must not turn into NaN.
    world.CreateNode("Character");
    Node* n = world.CreateNode("Spawner");
    auto* spawner = n->AddComponent<StarSpawner>();
    spawner->starPrefab = Ref<Template>(&pickup);
    spawner->spawnCount = 3;
    // The spawner's copies are not switched on by hand as in Spawn(), so the template has to make
    // them active.
    pickup.defaultActive = true;
    spawner->Spawn();
    test::Step(world, 5, kDt);
    // Counting the stars keeps the check honest: with none spawned the loop would pass without
    // looking at anything.
    int stars = 0;
    for (FlyingCollectables* f : world.FindObjectsOfType<FlyingCollectables>()) {
        ++stars;
        const Vector3 pos = f->node().Position();
        EXPECT_FALSE(std::isnan(pos.x) || std::isnan(pos.y) || std::isnan(pos.z));
    }
    EXPECT_EQ(stars, 3);
}

}  // namespace
}  // namespace gr::test
