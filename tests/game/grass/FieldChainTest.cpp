// The chain of fields: building it at start, completing fields, recycling sectors, crossroads.
#include "game/core/CoreTestSupport.h"

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/core/LevelManager.h"
#include "game/grass/CutInteruction.h"
#include "game/grass/FieldData.h"
#include "game/grass/GrassGenerator.h"
#include "game/grass/LODHandler.h"
#include "game/grass/ShadowBlit.h"
#include "game/player/CharacterControll.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>

#include <set>

namespace gr::test {
namespace {

// Distance from a sector's root to its "End" node, where the next piece of road begins. Without
// crossroads, the field at position p starts at p * 46.
constexpr float kLength = 46.0f;
// A crossroad pushes the fields behind it this much further along x.
constexpr float kCrossroad = 16.0f;
constexpr int N = FieldParams::TEXTURE_SIZE;

// A light sector: a field with a 4 x 4 patch of grass (16 cells), its camera, two barriers and
// one fence group of two segments.
void BuildSector(Node& root) {
    World& w = root.GetWorld();
    w.CreateNode("End", &root)->SetLocalPosition({kLength, 0, 0});
    Node* grass = w.CreateNode("Grass", &root);
    grass->SetLocalPosition({0, 0, -20});
    grass->AddComponent<MeshFilter>();
    grass->AddComponent<MeshRenderer>();
    grass->AddComponent<ShadowBlit>();
    Node* cam = w.CreateNode("FieldCamera", grass);
    cam->AddComponent<Camera>();
    // Starts switched off, so a camera found active in a test was turned on by the code under
    // test.
    cam->SetActive(false);
    auto* gen = grass->AddComponent<GrassGenerator>();
    auto shape = Texture2D::Create(N, N);
    // Columns and rows 60 to 63 are opaque, which gives 16 cells. The colour tests read cell (61,
    // 61) because it lies inside this patch.
    for (int r = 60; r < 64; ++r)
        for (int c = 60; c < 64; ++c) shape->SetPixel(c, r, Color(0.3f, 0.7f, 0.3f, 1));
    // The first texture gives the shape of the grass; the solid red and blue ones are the variants
    // that can colour it.
    gen->_grassTextures = {shape, Texture2D::Solid(N, N, Color(1, 0, 0, 1)), Texture2D::Solid(N, N, Color(0, 0, 1, 1))};
    for (const char* name : {"Entry", "Exit"}) {
        Node* b = w.CreateNode(name, &root);
        // The second letter tells "Entry" from "Exit". The order of the names matters too:
        // Borders[0] is the entry and Borders[1] the exit throughout these tests.
        b->SetLocalPosition({name[1] == 'n' ? GrassGenerator::kEntryShift : 40.6f, 1, 0});
        gen->Borders.push_back(Ref<Node>(b));
    }
    Node* fence = w.CreateNode("Fence", &root);
    Node* segs = w.CreateNode("Segments", fence);
    for (int i = 0; i < 2; ++i) w.CreateNode("Segment", segs)->AddComponent<CutInteruction>();
}

// Keeps the raised positions in order, so a test can check both how many crossroads were placed
// and where.
struct PositionRecorder : IGameEventListener<Vector3> {
    std::vector<Vector3> values;
    void OnEventRaised(const Vector3& p) override { values.push_back(p); }
};

Template* MakeTemplate(World& world, std::string name, std::function<void(Node&)> build) {
    auto* t = world.Assets().Create<Template>(std::move(name));
    // The callback is only stored here; it runs later on the root of each sector or crossroad made
    // from the template.
    t->build = std::move(build);
    return t;
}

// Drives a LevelManager through the chain of fields. SetUp() fills the settings but builds no
// manager, so a test can still change the settings or stored values before it calls Make(). After
// that, Complete() and WalkInto() advance the game one tick at a time, and the recorders collect
// what the manager raises.
class FieldChainTest : public CoreTest {
public:
    World world;
    LevelManager* manager = nullptr;
    LevelManager::Settings settings;
    // Both recorders write here as well as to their own lists, so the order of events across the
    // two channels can be checked.
    std::vector<std::string> log;
    Recorder<int> completed{"completed", &log};
    Recorder<Void> moved{"moved", &log};
    PositionRecorder crossroads;
    IntEvent* completedChannel = nullptr;
    VoidEvent* movedChannel = nullptr;
    Vector3Event* crossroadChannel = nullptr;
    Node* character = nullptr;

    void SetUp() override {
        CoreTest::SetUp();
        Application::SetVersionForTesting("2.0.0");
        completedChannel = world.Assets().Create<IntEvent>("completed");
        completedChannel->RegisterListener(&completed);
        movedChannel = world.Assets().Create<VoidEvent>("moved");
        movedChannel->RegisterListener(&moved);
        crossroadChannel = world.Assets().Create<Vector3Event>("crossroad");
        crossroadChannel->RegisterListener(&crossroads);
        // Two templates, so even positions of a new game use SectorA and odd ones SectorB.
        for (const char* name : {"SectorA", "SectorB"})
            settings.sectorPrefabsList.push_back(Ref<Template>(MakeTemplate(world, name, BuildSector)));
        settings.crossroadPrefab = Ref<Template>(MakeTemplate(world, "Crossroad", [](Node& root) {
            root.GetWorld().CreateNode("End", &root)->SetLocalPosition({kCrossroad, 0, 0});
        }));
        settings.fieldColors = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1), Color(1, 1, 0, 1)};
        character = world.CreateNode("Character");
        character->AddComponent<CharacterControll>();
        // Inside the first field, which runs from x = 0 to 46.
        character->SetPosition({3, 0, 0});
    }

    LevelManager* Make() {
        // Settings and channels are handed over inside the Construct callback, so the manager has
        // them before its first tick. Changes to the settings must therefore come before Make().
        world.Construct("LevelManager", [&](Node& n) {
            manager = n.AddComponent<LevelManager>();
            manager->Configure(settings);
            LevelManager::Channels c;
            c.fieldCompleted = completedChannel;
            c.movingToNextLevel = movedChannel;
            c.crossroadReplace = crossroadChannel;
            manager->SetChannels(c);
        });
        Step(world, 1);
        return manager;
    }

    // The index p is a place on the road counted from the start. Recycled fields keep their entry
    // in the list, so p does not shift when old sectors go back to the pool.
    GrassGenerator* At(int p) const { return manager->GetFields()[p].Get(); }
    float SectorX(int p) const { return At(p)->Sector()->Position().x; }
    void Complete() {
        // Clears the current field; the tick that follows registers the completion and moves
        // CurrentFieldIndex on. The character stays where it is.
        manager->ForceClearLevel();
        Step(world, 1);
    }
    void WalkInto(int p) {
        // Two units past the start of the sector. Recycling and the "moved" event wait for this
        // step, so completing a field is not enough to extend the road.
        character->SetPosition({SectorX(p) + 2.0f, 0, 0});
        Step(world, 1);
    }

    // Every sector is in the active window once or in the pool once, never both; the current
    // field has three ready ahead of it.
    void CheckInvariants() {
        std::set<GrassGenerator*> active, pool;
        // Starts at RecycledBelow() because entries below it belong to sectors that have been
        // given back, and those would clash with the pool check.
        for (int p = manager->RecycledBelow(); p < static_cast<int>(manager->GetFields().size()); ++p)
            EXPECT_TRUE(active.insert(At(p)).second) << "sector twice in the window at " << p;
        for (auto& g : manager->FieldsPool()) EXPECT_TRUE(pool.insert(g.Get()).second) << "sector twice in the pool";
        for (GrassGenerator* g : pool) EXPECT_FALSE(active.count(g)) << "a pooled sector is in play";
        // The 5 fields and 10 spares made at the start. Recycling moves sectors between the two
        // sets, so the sum must stay the same.
        EXPECT_EQ(active.size() + pool.size(), 15u);
        // The last position must be at least three past the current one; a new game has 4 against
        // 0 + 3.
        EXPECT_GE(static_cast<int>(manager->GetFields().size()) - 1, manager->CurrentFieldIndex + 3);
        for (GrassGenerator* g : pool) EXPECT_FALSE(g->Sector()->ActiveSelf());
        for (GrassGenerator* g : active) EXPECT_TRUE(g->Sector()->ActiveSelf());
    }
};

TEST_F(FieldChainTest, NewGameBuildsFiveFieldsAndTenSpares) {
    Make();
    ASSERT_EQ(manager->GetFields().size(), 5u);
    EXPECT_EQ(manager->FieldsPool().size(), 10u);
    EXPECT_TRUE(crossroads.values.empty());
    for (int p = 0; p < 5; ++p) {
        EXPECT_FLOAT_EQ(SectorX(p), p * kLength) << p;
        EXPECT_FLOAT_EQ(At(p)->Sector()->Position().y, 0.0f);
        // LevelSector counts from one, while positions count from zero.
        EXPECT_EQ(At(p)->LevelSector, p + 1);
        // The current field and the one after it have level 0, those further ahead level 1.
        EXPECT_EQ(At(p)->LOD->Level(), p <= 1 ? 0 : 1) << p;
        EXPECT_EQ(At(p)->Sector()->Name(), p % 2 == 0 ? "SectorA" : "SectorB");
    }
    // The first field differs from those ahead: its fence is inactive and its entry barrier
    // already stands at the sector's start instead of at kEntryShift.
    EXPECT_TRUE(At(0)->IsFenceInactive());
    EXPECT_FALSE(At(1)->IsFenceInactive());
    EXPECT_TRUE(At(0)->IsEntryMovedBack());
    EXPECT_FLOAT_EQ(At(0)->Borders[0]->Position().x, 0.0f);
    // Colours 0 and 1, then a texture variant, then colours 2 and 3.
    auto cell = [&](int p) { return At(p)->Field->Params.grassColors[61 * N + 61]; };
    EXPECT_EQ(cell(0), Vector4(1, 0, 0, 1));
    EXPECT_EQ(cell(1), Vector4(0, 1, 0, 1));
    // The texture variant at position 2 uses up no plain colour, so colour 2 falls to position 3
    // and colour 3 to position 4.
    EXPECT_EQ(Vector3(cell(3)), Vector3(0, 0, 1));
    EXPECT_EQ(Vector3(cell(4)), Vector3(1, 1, 0));
    // The variants are red or blue, so this holds whichever of them was picked.
    EXPECT_NE(Vector3(cell(2)), Vector3(1, 1, 0));
    for (auto& g : manager->FieldsPool()) {
        EXPECT_FALSE(g->Sector()->ActiveSelf());
        // Spares are parked 100 units above the road, as well as being inactive.
        EXPECT_FLOAT_EQ(g->Sector()->Position().y, 100.0f);
        EXPECT_TRUE(g->IsEntryMovedBack());
    }
    // The current field's camera and texture updater run; the others wait.
    EXPECT_TRUE(At(0)->FieldCamera->node().ActiveSelf());
    EXPECT_TRUE(At(0)->GrassAndShadowUpdate->Enabled());
    EXPECT_FALSE(At(1)->FieldCamera->node().ActiveSelf());
    EXPECT_EQ(manager->CurrentField(), At(0)->Field.Get());
    EXPECT_EQ(manager->CurrentFieldName(), "SectorA");
    EXPECT_EQ(manager->NextFieldName(), "SectorB");
    CheckInvariants();
}

TEST_F(FieldChainTest, LoadedGameAtSixPutsACrossroadBeforeTheSecondField) {
    // The saved game must be in place before Make(), since the manager takes its starting level
    // from it.
    StoredSettings::SetInt("Version", 1003);
    StoredSettings::SetString("AppVersion", "2.0.0");
    StoredSettings::SetInt("Level", 6);
    Make();
    ASSERT_EQ(crossroads.values.size(), 1u);
    // The first field has index 6 and the second 7, and a crossroad goes before index 7. It stands
    // at the end of the first field, x = 46, so the second field starts at 46 + 16 = 62.
    EXPECT_EQ(crossroads.values[0], Vector3(kLength, 0, 0));
    EXPECT_FLOAT_EQ(SectorX(1), kLength + kCrossroad);
    EXPECT_EQ(At(0)->LevelSector, 7);
    // Game-wide index 6: template 6 mod 2 = 0 comes first.
    EXPECT_EQ(At(0)->Sector()->Name(), "SectorA");
}

TEST_F(FieldChainTest, FourCellsLeftAreClearedAndTheFieldCompletesOnTheNextTick) {
    Make();
    // Held on to here because CurrentField() refers to the next field once this one is complete.
    FieldData* field = manager->CurrentField();
    ASSERT_EQ(field->InitialGrassCount, 16);
    int left = 0;
    // Only uncut cells are counted, so the first four stay and the other 12 of the 16 are cut.
    for (auto& c : field->Params.grassColors)
        if (c.w > 0 && ++left > 4) c.w = 0;
    Step(world, 1);
    EXPECT_EQ(field->Params.CountUncut(), 0);
    // The cells are already cleared, but GrassLeft still shows the 4 of 16 from before the
    // clearing. That is why completion takes a second tick.
    EXPECT_FLOAT_EQ(field->GrassLeft, 4.0f / 16.0f);
    EXPECT_TRUE(completed.values.empty());
    Step(world, 1);
    EXPECT_THAT(completed.values, ::testing::ElementsAre(1));
    EXPECT_EQ(field->GrassLeft, 0.0f);
    EXPECT_EQ(manager->CurrentFieldIndex, 1);
    // The stored level counts completed fields, the same number that the event carried.
    EXPECT_EQ(StoredSettings::GetInt("Level", -1), 1);
    // Further ticks must not report the same field again.
    Step(world, 3);
    EXPECT_EQ(completed.values.size(), 1u);
    // The completed field keeps its camera off and its exit open; the new one runs.
    EXPECT_FALSE(At(0)->FieldCamera->node().ActiveSelf());
    EXPECT_FALSE(At(0)->Borders[1]->ActiveSelf());
    EXPECT_FALSE(At(0)->GrassAndShadowUpdate->Enabled());
    EXPECT_TRUE(At(1)->FieldCamera->node().ActiveSelf());
    EXPECT_FALSE(At(1)->Borders[0]->ActiveSelf());
    EXPECT_TRUE(At(1)->GrassAndShadowUpdate->Enabled());
    EXPECT_TRUE(At(1)->Fences()[0]->IsColliderOn());
    // Field 2 is now the next one ahead, so it has moved from level 1 to level 0.
    EXPECT_EQ(At(2)->LOD->Level(), 0);
}

TEST_F(FieldChainTest, RecyclingStartsAfterTheSecondField) {
    Make();
    Complete();
    WalkInto(1);
    // The move is reported when the character enters the next field, after the completion.
    EXPECT_THAT(log, ::testing::ElementsAre("completed:1", "moved"));
    EXPECT_EQ(manager->GetFields().size(), 5u);  // completing field 0 recycles nothing
    // The entry barrier, opened when field 0 was completed, closes behind the character and moves
    // back to the sector's start.
    EXPECT_TRUE(At(1)->Borders[0]->ActiveSelf());
    EXPECT_FLOAT_EQ(At(1)->Borders[0]->Position().x, SectorX(1));
    // Kept as a pointer so that the same sector can be followed into the pool.
    GrassGenerator* first = At(0);
    Complete();
    EXPECT_EQ(manager->GetFields().size(), 5u);  // nothing added before the player walks in
    WalkInto(2);
    // One sector leaves and one joins: the window is now positions 1 to 5, and the list has grown
    // because entry 0 remains in it.
    ASSERT_EQ(manager->GetFields().size(), 6u);
    EXPECT_FALSE(first->Sector()->ActiveSelf());
    EXPECT_FLOAT_EQ(first->Sector()->Position().y, 100.0f);
    EXPECT_EQ(first->LOD->Level(), 1);
    // A recycled sector goes to the back of the pool.
    EXPECT_EQ(manager->FieldsPool().back().Get(), first);
    EXPECT_FLOAT_EQ(SectorX(5), 5 * kLength);
    EXPECT_EQ(At(5)->LevelSector, 6);
    EXPECT_TRUE(At(5)->Sector()->ActiveSelf());
    // A sector brought in from the pool starts with all its grass.
    EXPECT_EQ(At(5)->Field->GrassLeft, 1.0f);
    CheckInvariants();
}

TEST_F(FieldChainTest, FieldCompletedBeforeThePlayerEnteredIt) {
    Make();
    Complete();
    WalkInto(1);
    Complete();  // field 1 done: current is 2, the player still stands in field 1
    Complete();  // field 2 done before the player entered it
    EXPECT_EQ(manager->CurrentFieldIndex, 3);
    // Taken before the walk, to show that a field the character skipped keeps its entry barrier
    // where it was.
    const float entry2 = At(2)->Borders[0]->Position().x;
    WalkInto(3);
    Step(world, 2);
    EXPECT_EQ(moved.values.size(), 2u);  // once for field 1, once for the walk into field 3
    // One walk catches up on both completions: fields 0 and 1 are recycled, and positions 5 and 6
    // are added to the first five.
    ASSERT_EQ(manager->GetFields().size(), 7u);
    EXPECT_EQ(manager->RecycledBelow(), 2);
    CheckInvariants();
    EXPECT_FLOAT_EQ(At(2)->Borders[0]->Position().x, entry2);
    for (int p = 3; p < 7; ++p) EXPECT_FLOAT_EQ(SectorX(p), p * kLength) << p;
    // The road goes on as usual afterwards.
    Complete();
    // Field 3 has just been completed, so this ordinary step adds a single field, 7 to 8.
    WalkInto(4);
    EXPECT_EQ(manager->GetFields().size(), 8u);
    CheckInvariants();
}

TEST_F(FieldChainTest, ThirtyFieldsWalkedThrough) {
    Make();
    for (int i = 0; i < 30; ++i) {
        Complete();
        // Complete() has already moved the index on, so this is the field that follows the one
        // just cleared.
        WalkInto(manager->CurrentFieldIndex);
        CheckInvariants();
        // Every sector in play stands on the road at its place, its entry barrier where it belongs.
        for (int p = manager->RecycledBelow(); p < static_cast<int>(manager->GetFields().size()); ++p) {
            GrassGenerator* g = At(p);
            EXPECT_FLOAT_EQ(g->Sector()->Position().y, 0.0f);
            const float entryLocal = g->Borders[0]->Position().x - g->Sector()->Position().x;
            // The difference of two world positions carries rounding error, which grows along the
            // road: x passes 1,000 here. Hence a tolerance instead of an exact match.
            EXPECT_NEAR(entryLocal, g->IsEntryMovedBack() ? 0.0f : GrassGenerator::kEntryShift, 1e-3f);
        }
        // Stops at the first bad round, so one fault is not reported again for each round that
        // follows.
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(completed.values.size(), 30u);
    EXPECT_EQ(completed.values.back(), 30);
    EXPECT_EQ(StoredSettings::GetInt("Level", -1), 30);
    // Crossroads before game-wide indices 7, 14, 21 and 28 (the road reaches field 33).
    EXPECT_EQ(crossroads.values.size(), 4u);
}

TEST_F(FieldChainTest, EmptyFieldCompletesOnTheFirstTick) {
    // Replaces both templates with a single one whose shape texture has no grass, so every field
    // on the road is empty.
    settings.sectorPrefabsList = {Ref<Template>(MakeTemplate(world, "Bare", [](Node& root) {
        BuildSector(root);
        root.FindChild("Grass")->GetComponent<GrassGenerator>()->_grassTextures = {Texture2D::Create(N, N)};
    }))};
    Make();
    EXPECT_EQ(At(0)->Field->InitialGrassCount, 0);
    // Make() runs one tick, and although the fields ahead are empty too, that tick completes just
    // the first.
    EXPECT_THAT(completed.values, ::testing::ElementsAre(1));
}

TEST_F(FieldChainTest, TextureIndexCountsFieldsOverTemplates) {
    Make();
    EXPECT_EQ(manager->GetTextureIndex(), 0);  // 5 fields, 2 templates: 5 div 6
    // The first round adds no field. The second adds the sixth, and 6 div 6 = 1.
    Complete();
    WalkInto(1);
    Complete();
    WalkInto(2);
    EXPECT_EQ(manager->GetTextureIndex(), 1);  // 6 fields
}

TEST_F(FieldChainTest, NoSectorTemplatesStopsStartUp) {
    settings.sectorPrefabsList.clear();
    // Must exist before Make(), because the error is logged during start-up.
    LogRecorder logs;
    Make();
    auto errors = logs.Of(LogLevel::Error);
    // Stops the test here if nothing was logged, since errors[0] is read next.
    ASSERT_FALSE(errors.empty());
    EXPECT_THAT(errors[0], ::testing::HasSubstr("_sectorPrefabsList"));
    EXPECT_TRUE(Application::QuitRequested());
    EXPECT_TRUE(Application::Failed()) << "the run ends as a failure, not as a finished run";
    EXPECT_TRUE(manager->GetFields().empty());
    Step(world, 2);  // and nothing breaks afterwards
}

}  // namespace
}  // namespace gr::test

namespace gr::test {
namespace {

TEST_F(FieldChainTest, IllustrationsOnlyColoursEveryFieldFromItsTextures) {
    settings.illustrationsOnly = true;
    Make();
    // Read after the first five fields are built, as the value to compare with once another has
    // been added.
    const int colorIndex = manager->ColorIndex();
    for (int p = 0; p < 5; ++p) {
        const Vector4 cell = At(p)->Field->Params.grassColors[61 * N + 61];
        // Plain colours in their usual order would put green at position 1 and yellow at position
        // 4, so those two places would reveal them.
        EXPECT_TRUE(cell == Vector4(1, 0, 0, 1) || cell == Vector4(0, 0, 1, 1)) << p;  // a texture variant
    }
    Complete();
    WalkInto(1);
    Complete();
    // This walk brings in a sixth field, which must not advance the colour index either.
    WalkInto(2);
    EXPECT_EQ(manager->ColorIndex(), colorIndex);
}

TEST_F(FieldChainTest, StandAloneFieldMakesTheBlankPushMapFirst) {
    // A level manager that has not started yet, and a field that generates itself at creation.
    manager = AddLevelManager(world);
    // Confirms that the map does not exist yet, so finding it below means that generating the lone
    // field created it.
    EXPECT_FALSE(manager->ClearTexture);
    Node* sector = world.Construct("Lone", [](Node& root) {
        BuildSector(root);
        root.FindChild("Grass")->AddComponent<Generate>();
    });
    GrassGenerator* g = sector->FindChild("Grass")->GetComponent<GrassGenerator>();
    // There has been no tick since the sector was constructed, so the field was generated during
    // Construct.
    ASSERT_TRUE(g->Field);
    ASSERT_TRUE(manager->ClearTexture);
    EXPECT_NEAR(g->PushMap()->GetPixel(3, 3).r, 0.5f, 0.01f);
    // Without a chain to pick a current field, the lone one is brought into the running state
    // itself: camera on, level 0 and texture updater enabled.
    EXPECT_TRUE(g->FieldCamera->node().ActiveSelf());
    EXPECT_EQ(g->LOD->Level(), 0);
    EXPECT_TRUE(g->GrassAndShadowUpdate->Enabled());
}

}  // namespace
}  // namespace gr::test
