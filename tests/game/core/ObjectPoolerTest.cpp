/*
 * Checks in which order an object pool hands out its ready-made nodes, and how it treats active,
 * missing and destroyed ones. Make builds one pool in a fresh world and lists its nodes in child
 * order, so instances[i] starts as the i-th node of the queue. The tests then spawn by tag and
 * compare what comes back with that list. QueueOrder reads the queue by spawning from it, so it
 * also adds to the spawn counts. A test must call Make before it uses pooler.
 */
#include "CoreTestSupport.h"

#include "game/core/ObjectPooler.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>

namespace gr::test {
namespace {

using ::testing::ElementsAre;

class SpawnCounter : public Component, public IPooledObject {
public:
    void OnObjectSpawn() override { ++spawns; }
    int spawns = 0;
};

class ObjectPoolerTest : public CoreTest {
protected:
    ObjectPooler* Make(int size) {
        rat = world.Assets().Create<Template>("Rat");
        rat->build = [](Node& n) { n.AddComponent<SpawnCounter>(); };
        world.Construct("Pooler", [&](Node& n) {
            pooler = n.AddComponent<ObjectPooler>();
            pooler->SetPools({Pool("Rat", rat, size)});
        });
        Node* container = world.FindNode("Rat_Pool");
        // The check on container lets Make(0) pass through with an empty list, whether or not a
        // container node was built.
        for (int i = 0; container && i < container->ChildCount(); ++i) {
            instances.push_back(container->Child(i));
            // The copies need distinct names, because QueueOrder reports the queue by name.
            container->Child(i)->SetName("Rat" + std::to_string(i));
        }
        return pooler;
    }
    // The names of the instances in the order SpawnFromPool would hand them out.
    std::vector<std::string> QueueOrder() {
        std::vector<std::string> out;
        // A spawned node goes to the back of the queue, so one spawn for each instance goes round
        // exactly once and leaves the order as it was. The result is dereferenced at once, so the
        // pool must not be empty.
        for (std::size_t i = 0; i < instances.size(); ++i)
            out.push_back(pooler->SpawnFromPool("Rat", Vector3(0), Quaternion(1, 0, 0, 0), Math::kForward)->Name());
        return out;
    }

    World world;
    Template* rat = nullptr;
    ObjectPooler* pooler = nullptr;
    std::vector<Node*> instances;
};

TEST_F(ObjectPoolerTest, BuildsInactiveInstancesUnderATaggedContainer) {
    Make(3);
    EXPECT_EQ(ObjectPooler::Instance(), pooler);
    ASSERT_EQ(instances.size(), 3u);
    EXPECT_EQ(instances[0]->Parent()->Parent(), pooler->GetNode());
    for (Node* n : instances) EXPECT_FALSE(n->ActiveSelf());
    EXPECT_EQ(pooler->GetCountSpawnedObjectsByTag("Rat"), 0);
}

TEST_F(ObjectPoolerTest, SpawnIfDisabledSkipsActiveInstancesInQueueOrder) {
    Make(3);
    instances[0]->SetActive(true);
    instances[2]->SetActive(true);
    Node* got = pooler->SpawnFromPoolIfDisabled("Rat", Vector3(1, 0, 2), Math::AngleAxis(90, Math::kUp));
    ASSERT_EQ(got, instances[1]);
    EXPECT_TRUE(got->ActiveSelf());
    EXPECT_EQ(got->Position(), Vector3(1, 0, 2));
    EXPECT_EQ(got->GetComponent<SpawnCounter>()->spawns, 1);
    // This counts active instances, not spawns: one was spawned here and two were switched on by
    // hand.
    EXPECT_EQ(pooler->GetCountSpawnedObjectsByTag("Rat"), 3);
    // The skipped first instance went to the back, then the taken one.
    EXPECT_THAT(QueueOrder(), ElementsAre("Rat2", "Rat0", "Rat1"));
}

TEST_F(ObjectPoolerTest, SpawnIfDisabledWithEveryInstanceActiveLeavesTheQueue) {
    Make(3);
    for (Node* n : instances) n->SetActive(true);
    EXPECT_EQ(pooler->SpawnFromPoolIfDisabled("Rat", Vector3(0), Quaternion(1, 0, 0, 0)), nullptr);
    // An unsuccessful search must not disturb the order. Moving each of three active nodes to the
    // back in turn ends where it began: 0,1,2 then 1,2,0 then 2,0,1 then 0,1,2.
    EXPECT_THAT(QueueOrder(), ElementsAre("Rat0", "Rat1", "Rat2"));
}

TEST_F(ObjectPoolerTest, SpawnFromPoolReusesTheOldestAndFacesForward) {
    Make(2);
    Node* a = pooler->SpawnFromPool("Rat", Vector3(1, 0, 0), Quaternion(1, 0, 0, 0), Vector3(1, 0, 0));
    Node* b = pooler->SpawnFromPool("Rat", Vector3(2, 0, 0), Quaternion(1, 0, 0, 0), Vector3(0, 0, 1));
    // The third spawn from a pool of two takes the first node again although nobody gave it back.
    // Its rotation and its forward vector disagree on purpose, to show which one counts.
    Node* again = pooler->SpawnFromPool("Rat", Vector3(3, 0, 0), Math::AngleAxis(45, Math::kUp), Vector3(-1, 0, 0));
    EXPECT_EQ(a, instances[0]);
    EXPECT_EQ(b, instances[1]);
    EXPECT_EQ(again, instances[0]);
    EXPECT_EQ(again->Position(), Vector3(3, 0, 0));
    EXPECT_NEAR(glm::dot(again->Forward(), Vector3(-1, 0, 0)), 1, 1e-5);  // forward wins over rotation
    EXPECT_EQ(again->GetComponent<SpawnCounter>()->spawns, 2);
}

TEST_F(ObjectPoolerTest, MissingOrEmptyPools) {
    Make(0);
    // Recording starts after Make, so messages from building the pool cannot upset the check for
    // silence. A known tag with no instances gives null quietly; an unknown tag also warns.
    LogRecorder log;
    EXPECT_EQ(pooler->SpawnFromPool("Rat", Vector3(0), Quaternion(1, 0, 0, 0), Math::kForward), nullptr);
    EXPECT_EQ(pooler->SpawnFromPoolIfDisabled("Rat", Vector3(0), Quaternion(1, 0, 0, 0)), nullptr);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(pooler->SpawnFromPool("Mole", Vector3(0), Quaternion(1, 0, 0, 0), Math::kForward), nullptr);
    EXPECT_EQ(pooler->SpawnFromPoolIfDisabled("Mole", Vector3(0), Quaternion(1, 0, 0, 0)), nullptr);
    EXPECT_THAT(log.Of(LogLevel::Warning), ElementsAre("Pool with tag Moledoesn't exist.", "Pool with tag Moledoesn't exist."));
    EXPECT_EQ(pooler->GetCountSpawnedObjectsByTag("Mole"), 0);
}

TEST_F(ObjectPoolerTest, InstancesDestroyedFromOutsideArePassedOver) {
    Make(2);
    // From here on instances[0] is a stale pointer and must not be dereferenced. The first call
    // passes over it and activates instances[1], which leaves nothing inactive for the second
    // call.
    world.Destroy(instances[0]);
    EXPECT_EQ(pooler->SpawnFromPoolIfDisabled("Rat", Vector3(0), Quaternion(1, 0, 0, 0)), instances[1]);
    EXPECT_EQ(pooler->SpawnFromPoolIfDisabled("Rat", Vector3(0), Quaternion(1, 0, 0, 0)), nullptr);
}

}  // namespace
}  // namespace gr::test
