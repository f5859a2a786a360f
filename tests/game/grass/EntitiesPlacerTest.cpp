/*
 * Tests how placers fill a sector with objects at placeholder positions and remove them again.
 * MakePlacer builds the tree of sector, placer, groups and holders, and Setup or Fill then spawns
 * from it. The general placer gives at most one entity to a group, subject to the spawn rate. The
 * loot box placer gives at most one box to the whole sector, and the level decides whether the
 * rate matters.
 */
#include "game/grass/EntitiesPlacer.h"

#include "engine/core/Random.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

namespace gr {
namespace {

// Stands in for the source of loot boxes: it counts the requests and hands out box, which stays
// null unless a test sets it.
class TestLootBoxPlacer : public LootBoxPlacer {
public:
    const Template* box = nullptr;
    int taken = 0;

protected:
    const Template* NextLootBox() override {
        ++taken;
        return box;
    }
};

// A sector node holding a placer with `groups` groups of `perGroup` placeholders each (an empty
// group first when asked).
template <class P>
P* MakePlacer(World& world, Node*& sector, int groups, int perGroup, bool emptyFirst = false) {
    sector = world.CreateNode("Sector");
    Node* placerNode = world.CreateNode("Placer", sector);
    if (emptyFirst) world.CreateNode("Empty", placerNode);
    for (int g = 0; g < groups; ++g) {
        Node* group = world.CreateNode("Group" + std::to_string(g), placerNode);
        // The x coordinate tells the group: holder 1 of group 2 stands at 21. The constant z of 3
        // shows that an entity took its position from a holder.
        for (int h = 0; h < perGroup; ++h)
            world.CreateNode("Holder", group)->SetPosition(Vector3(10.0f * g + h, 0, 3));
    }
    return placerNode->AddComponent<P>();
}

TEST(EntitiesPlacer, SpawnsUnderTheSectorAndClears) {
    World world;
    Random::SetGlobalSeed(5);
    Template prop("Prop", [](Node&) {});
    Node* sector = nullptr;
    auto* placer = MakePlacer<EntitiesPlacer>(world, sector, 4, 3, true);
    placer->_spawnRate = 1.0f;
    placer->_prefabs = {Ref<Template>(&prop)};
    placer->Setup(3);
    // The list has an entry for each group, the empty one included: 4 + 1 = 5.
    EXPECT_EQ(placer->PlaceHolders().size(), 5u);
    ASSERT_EQ(placer->Entities().size(), 4u);  // the empty group is skipped
    for (auto& e : placer->Entities()) {
        EXPECT_EQ(e->Parent(), sector);
        EXPECT_FLOAT_EQ(e->Position().z, 3.0f);
    }
    placer->Clear();
    EXPECT_TRUE(placer->Entities().empty());
    // Entities hang under the sector beside the placer, so after clearing only the placer node is
    // left.
    EXPECT_EQ(sector->ChildCount(), 1);

    placer->_spawnRate = 0.0f;
    placer->Fill(4);
    EXPECT_TRUE(placer->Entities().empty());
    placer->_prefabs.clear();  // no templates: nothing is drawn or spawned
    placer->_spawnRate = 1.0f;
    placer->Fill(4);
    EXPECT_TRUE(placer->Entities().empty());
}

TEST(LootBoxPlacer, ByLevel) {
    World world;
    Template box("LootBox", [](Node&) {});
    struct Case {
        int level;
        float rate;
        int expected;
    };
    // Level 6 gives a box even at rate 0, while levels 4, 5 and 7 give none even at rate 1. At
    // level 8 the rate decides.
    const Case cases[] = {{4, 1, 0}, {5, 1, 0}, {7, 1, 0}, {6, 0, 1}, {8, 1, 1}, {8, 0, 0}, {12, 1, 1}};
    for (const Case& c : cases) {
        Node* sector = nullptr;
        auto* placer = MakePlacer<TestLootBoxPlacer>(world, sector, 3, 2, true);
        placer->box = &box;
        placer->_spawnRate = c.rate;
        placer->Setup(c.level);
        EXPECT_EQ(static_cast<int>(placer->Entities().size()), c.expected) << "level " << c.level;
        if (c.level == 6) {
            // The first group that has placeholders.
            EXPECT_LT(placer->Entities()[0]->Position().x, 2.0f);
        }
    }
    // With no loot box to take, nothing is placed.
    Node* sector = nullptr;
    auto* placer = MakePlacer<TestLootBoxPlacer>(world, sector, 3, 2);
    placer->Setup(6);
    // One request shows that the placer gives up after a null box and does not ask again for the
    // other groups.
    EXPECT_EQ(placer->taken, 1);
    EXPECT_TRUE(placer->Entities().empty());
}

}  // namespace
}  // namespace gr
