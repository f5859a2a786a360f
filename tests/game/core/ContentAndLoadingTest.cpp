/*
 * Exercises four pieces: the date text form, the level design parser, the content's game scene and
 * the scene loader. The date and parser tests call plain functions and need no world. The scene
 * tests run on the CoreTest fixture, because the stored settings and the LevelManager instance
 * live outside any one World and would leak between tests. Each of them builds a World, fills it,
 * and steps frames before looking at results, since components do their start-up work in the first
 * step.
 */
#include "CoreTestSupport.h"

#include "content/Content.h"
#include "content/game/GameChannels.h"
#include "content/game/LevelDesign.h"
#include "engine/core/Embedded.h"
#include "engine/scene/Scene.h"
#include "game/core/DateTimeText.h"
#include "game/core/LevelManager.h"
#include "game/core/SceneLoader.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>

namespace gr::test {
namespace {

using ::testing::HasSubstr;
using namespace std::chrono;

TEST(DateTimeTextTest, WritesAndReadsOneInvariantForm) {
    const LocalDateTime t = local_days{year{2026} / December / 3} + hours{17} + minutes{4} + seconds{9};
    EXPECT_EQ(DateTimeText::Format(t), "12/03/2026 17:04:09");
    EXPECT_EQ(DateTimeText::Parse("12/03/2026 17:04:09"), t);
    // Reading is laxer than writing: a one-digit day is accepted, while Format pads it to two
    // digits.
    EXPECT_EQ(DateTimeText::Parse("12/3/2026 17:04:09"), t);
    EXPECT_EQ(DateTimeText::Format(DateTimeText::Earliest()), "01/01/0001 00:00:00");
    EXPECT_EQ(DateTimeText::Parse(DateTimeText::Format(DateTimeText::Earliest())), DateTimeText::Earliest());
    // Several of these have the right shape and fail only on range: February has no day 30, hour
    // 24 does not exist, year 0000 lies below the earliest year 0001, and 13 is no month.
    for (const char* bad : {"", "garbage", "03.12.2026 17:04:09", "2026-12-03 17:04:09", "12/03/2026", "02/30/2026 00:00:00",
                            "12/03/2026 24:00:00", "12/03/2026 17:04:09 PM", "12/03/0000 00:00:00", "13/01/2026 00:00:00"})
        EXPECT_EQ(DateTimeText::Parse(bad), std::nullopt) << bad;
}

TEST(LevelDesignTest, TheShippedFileIsValid) {
    const EmbeddedFile* f = Embedded::Find("data/level.json");
    ASSERT_NE(f, nullptr);
    // The embedded data is handed over with its size, so the parser must not count on a
    // terminating zero.
    auto s = content::ParseLevelDesign(std::string_view(f->data, f->size), "level.json");
    ASSERT_TRUE(s) << s.Message();
    EXPECT_GT(s->maxEnergy, 0);
    EXPECT_FLOAT_EQ(s->currentPetEnergy, s->maxEnergy);
    EXPECT_GE(s->fieldColors.size(), 1u);
}

TEST(LevelDesignTest, BrokenFilesNameTheFieldThatIsWrong) {
    // A valid tail shared by the cases about other fields, so that each of those texts has a
    // single fault.
    const std::string colours = R"("fogColor": [1, 1, 1], "fieldColors": [[0.5, 0.8, 0.3]])";
    struct Case {
        std::string text;
        const char* message;
    };
    // Each message is a fragment that must appear in the error. Indices count from zero: in
    // 'fieldColors[0][1]' the value 2 is the second channel of the first colour.
    for (const Case& c : {
             Case{"{", "level.json: not valid JSON"},
             Case{"[]", "level.json: expected an object"},
             Case{R"({"maxEnergy": 0, )" + colours + "}", "'maxEnergy': the pet energy capacity (_maxEnergy) must be positive, got 0"},
             Case{R"({"maxEnergy": -3, )" + colours + "}", "'maxEnergy': the pet energy capacity (_maxEnergy) must be positive"},
             Case{R"({"maxEnergy": "lots", )" + colours + "}", "'maxEnergy': expected a number, got \"lots\""},
             Case{R"({)" + colours + "}", "'maxEnergy': missing"},
             Case{R"({"maxEnergy": 100, "fogColor": [1, 1, 1], "fieldColors": []})", "'fieldColors': the field colours (_fieldColors) must hold at least one colour"},
             Case{R"({"maxEnergy": 100, "fogColor": [1, 1, 1], "fieldColors": [[0.5, 2, 0]]})", "'fieldColors[0][1]': expected a colour channel in 0..1"},
             Case{R"({"maxEnergy": 100, "fogColor": "white", "fieldColors": [[0.5, 1, 0]]})", "'fogColor': expected a colour"},
             Case{R"({"maxEnergy": 100, "startNewGame": 1, )" + colours + "}", "'startNewGame': expected true or false"},
             Case{R"({"maxEnergy": 100, "crossroadIndex": 0, )" + colours + "}", "'crossroadIndex': expected a positive number"},
             Case{R"({"maxEnergy": 100, "maxEnergi": 5, )" + colours + "}", "'maxEnergi': not a designer value"},
         }) {
        auto r = content::ParseLevelDesign(c.text, "level.json");
        ASSERT_FALSE(r) << c.text;
        EXPECT_THAT(r.Message(), HasSubstr(c.message)) << c.text;
        EXPECT_THAT(r.Message(), HasSubstr("level.json")) << c.text;
    }
}

using GameSceneTest = CoreTest;

TEST_F(GameSceneTest, TheGameSceneHoldsAWiredLevelManager) {
    content::RegisterContent();
    World world;
    ASSERT_TRUE(content::LoadAssets(world));
    world.LoadScene("game");
    LevelManager* manager = world.FindObjectOfType<LevelManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(LevelManager::Instance(), manager);

    Recorder<int> stars;
    // The recorder joins before the first step and so may also hear start-up values, which is why
    // only the last one is checked below. That value is the new total, and it equals the 3
    // collected because a cleared store starts at zero.
    world.Assets().Find<IntEvent>(content::channels::kStarCollect)->RegisterListener(&stars);
    Step(world, 1);
    EXPECT_FLOAT_EQ(manager->CurrentPetEnergy(), manager->MaxEnergy());
    manager->CollectItem(CollectableType::Star, 3);
    EXPECT_EQ(stars.values.back(), 3);
    EXPECT_GE(manager->FieldColors().size(), 1u);
}

TEST_F(GameSceneTest, SceneLoaderLoadsWhatIsNotLoadedYet) {
    int builds = 0;
    Scene::Register("test-extra", [&](Scene& s) {
        ++builds;
        s.GetWorld().CreateNode("Extra");
    });
    World world;
    // The name is listed twice on purpose: the second entry must find the scene already there, so
    // the builder runs once.
    world.CreateNode("Start")->AddComponent<SceneLoader>()->SetScenesNames({"test-extra", "test-extra"});
    Step(world, 2);
    EXPECT_EQ(builds, 1);
    ASSERT_NE(world.FindScene("test-extra"), nullptr);
    EXPECT_NE(world.FindNode("Extra"), nullptr);
    // A later loader in the same world must also leave the loaded scene alone.
    world.CreateNode("Again")->AddComponent<SceneLoader>()->SetScenesNames({"test-extra"});
    Step(world, 1);
    EXPECT_EQ(builds, 1);
}

}  // namespace
}  // namespace gr::test
