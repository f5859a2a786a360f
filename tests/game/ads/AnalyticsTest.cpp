// The analytics events: every event's name, parameter order and buffer sending, and the level
// events of a run.
#include "AdsFixture.h"

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/ads/AnaliticEventsHandler.h"
#include "game/core/GameEventListener.h"
#include "game/grass/GrassGenerator.h"
#include "game/inventory/InventoryItem.h"
#include "game/player/CharacterControll.h"

#include <gmock/gmock.h>

namespace gr::test {
namespace {

using ::testing::ElementsAre;
using Keys = std::vector<std::string>;

// Runs the analytics reports and a real level manager, then reads what the game recorded. StartRun
// adds the handler and a listener on the completion channel, then the manager that raises that
// channel, so a finished level travels from manager to channel to handler. Recorded events pile up
// in the shared `events` list, which tests clear when only later ones matter. One test calls the
// reports directly from a table; the others let the manager start, resume and complete levels and
// check which events appear, in what order and with which numbers.
class AnalyticsTest : public AdsTest {
public:
    void SetUp() override {
        AdsTest::SetUp();
        // The restart test stores this same text as "AppVersion", so there the saved progress
        // belongs to the running version.
        Application::SetVersionForTesting("2.0.0");
        completed = world.Assets().Create<IntEvent>("completed");
        // This is the only prefab in the list, so its lower-cased name is what the tests expect as
        // level_name: "SectorMeadow" is reported as "sectormeadow".
        auto* t = world.Assets().Create<Template>("SectorMeadow");
        t->build = [](Node& root) { BuildLightSector(root, 60); };
        settings.sectorPrefabsList = {Ref<Template>(t)};
        world.CreateNode("Character")->AddComponent<CharacterControll>();
    }
    // A level manager and the analytics handler answering its field-completed channel.
    void StartRun() {
        world.Construct("Analytics", [&](Node& n) {
            handler = n.AddComponent<AnaliticEventsHandler>();
            auto* l = n.AddComponent<IntListener>();
            l->SetGameEvent(completed);
            // The Ref is tested before use, so a completion that arrives when it is empty does
            // nothing.
            l->Response().AddListener([h = Ref<AnaliticEventsHandler>(handler)](const std::int32_t& level) {
                if (h) h->OnLevelComplete(level);
            });
        });
        // The manager must get the same `completed` asset as the listener above; with another one
        // the handler would not hear a completion.
        world.Construct("LevelManager", [&](Node& n) {
            manager = n.AddComponent<LevelManager>();
            manager->Configure(settings);
            LevelManager::Channels c;
            c.fieldCompleted = completed;
            manager->SetChannels(c);
        });
        Step(world, 1);
    }
    // std::get throws if the parameter holds another type, so a number reported as text fails the
    // test instead of being converted.
    int Int(std::size_t i, const char* key) const { return static_cast<int>(std::get<std::int64_t>(events.at(i).Get(key)->Get())); }
    std::string Text(std::size_t i, const char* key) const { return std::get<std::string>(events.at(i).Get(key)->Get()); }

    IntEvent* completed = nullptr;
    // Null until StartRun has built the Analytics node, so a test must call that before reporting
    // through it.
    AnaliticEventsHandler* handler = nullptr;
};

TEST_F(AnalyticsTest, EveryEventHasItsNameParametersInOrderAndSendsWhenItShould) {
    StartRun();
    auto* outfit = world.Assets().Create<InventoryOutfit>("outfit");
    outfit->ItemID = "Outfit_Farmer";
    outfit->RarityLevel = ItemRarity::Epic;
    outfit->Currency = CollectableType::Star;
    auto* saw = world.Assets().Create<InventoryUpgradedItem>("saw");
    saw->ItemID = "Saw_Disc";
    saw->RarityLevel = ItemRarity::Legendary;
    // An item with no currency is reported as unlocked by "ads", one priced in money as "free" and
    // one priced in stars as "star"; the three items cover one case each.
    saw->Currency = CollectableType::None;
    // No rarity is set here, so the expected "common" checks the default.
    auto* pet = world.Assets().Create<InventoryUpgradedItem>("pet");
    pet->ItemID = "Pet_Dog";
    pet->Currency = CollectableType::Money;

    // One table row: the call to make, the event's name, its keys in exact order, whether the call
    // itself triggers a send, and the text values worth checking.
    struct Case {
        std::function<void()> report;
        const char* name;
        Keys keys;
        bool sent;
        std::vector<std::pair<const char*, std::string>> texts;
    };
    const Keys level = {"level_number", "level_name", "level_count", "level_type", "game_mode"};
    Keys finish = level;
    finish.insert(finish.end(), {"result", "time"});
    // In this table the static level and video-ad reports send during the call, while the reports
    // made through the handler only add their event. The lambdas capture by reference, so they
    // must run before this test returns.
    const Case cases[] = {
        {[] { AnaliticEventsHandler::LevelStart(3); }, "level_start", level, true, {{"level_type", "normal"}, {"game_mode", "classic"}}},
        {[] { AnaliticEventsHandler::LevelFinish(3, "leave"); }, "level_finish", finish, true, {{"result", "leave"}}},
        {[&] { handler->OnRateUs(4); }, "rate_us", {"show_reason", "rate_result"}, false, {{"show_reason", "first_time"}}},
        {[&] { handler->OnOutfitUnlocked(outfit); }, "skin_unlock", {"skin_type", "skin_name", "skin_rarity", "unlock_type"}, false,
         {{"skin_type", "cloth"}, {"skin_name", "outfit_farmer"}, {"skin_rarity", "epic"}, {"unlock_type", "star"}}},
        {[&] { handler->OnSawUnlocked(saw); }, "saw_unlock", {"skin_name", "skin_rarity", "unlock_type"}, false,
         {{"skin_name", "saw_disc"}, {"skin_rarity", "legendary"}, {"unlock_type", "ads"}}},
        {[&] { handler->OnPetUnlocked(pet); }, "pet_unlock", {"pet_name", "pet_rarity", "unlock_type"}, false,
         {{"pet_name", "pet_dog"}, {"pet_rarity", "common"}, {"unlock_type", "free"}}},
        {[&] { handler->OnPetFirstUnlocked(saw); }, "pet_first_unlock", {"pet_name", "pet_rarity", "unlock_type"}, false, {{"unlock_type", "ads"}}},
        {[&] { handler->OnPetFulfilled(); }, "pet_fulfilled", {}, false, {}},
        {[&] { handler->OnTruckReceived(); }, "truck_received", {}, false, {}},
        {[&] { handler->OnInventoryActivated(true); }, "inventory_activated", {}, false, {}},
        {[&] { handler->OnOutfitSelected(outfit); }, "skin_selected", {"skin_type", "skin_name"}, false, {{"skin_name", "outfit_farmer"}}},
        {[&] { handler->OnOutfitSelected(nullptr); }, "skin_selected", {"skin_type", "skin_name"}, false, {{"skin_name", "default"}}},
        {[&] { handler->OnPetSelected(pet); }, "pet_selected", {"pet_name"}, false, {{"pet_name", "pet_dog"}}},
        {[&] { handler->OnSawSelected(saw); }, "saw_selected", {"saw_name"}, false, {{"saw_name", "saw_disc"}}},
        {[] { AnaliticEventsHandler::VideoAdsStarted("rewarded", "LootBox", "start"); }, "video_ads_started",
         {"ad_type", "placement", "result", "connection"}, true, {{"placement", "lootbox"}}},
        {[] { AnaliticEventsHandler::VideoAdsWatch("interstitial", "continue_play", "watched"); }, "video_ads_watch",
         {"ad_type", "placement", "result", "connection", "level_number", "level_name", "level_count"}, true, {{"level_name", "sectormeadow"}}},
        {[] { AnaliticEventsHandler::VideoAdsAvailable("rewarded", "booster", false); }, "video_ads_available",
         {"ad_type", "placement", "result", "connection"}, true, {{"result", "not_available"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        const int sendsBefore = sends;
        c.report();
        // Stops the test when the report added no event or several, because the checks below read
        // events[0].
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].name, c.name);
        EXPECT_EQ(events[0].Keys(), c.keys);
        // Compares only whether the counter moved, so one send and several count alike.
        EXPECT_EQ(sends > sendsBefore, c.sent);
        for (auto& [key, value] : c.texts) EXPECT_EQ(Text(0, key), value) << key;
    }
    // Items of the wrong kind report nothing.
    events.clear();
    // A null pet reports nothing, unlike a null outfit, which the table expects as "default".
    // Likewise only opening the inventory is an event; closing it is not.
    handler->OnOutfitUnlocked(saw);
    handler->OnSawUnlocked(outfit);
    handler->OnPetSelected(nullptr);
    handler->OnInventoryActivated(false);
    EXPECT_TRUE(events.empty());
}

TEST_F(AnalyticsTest, FirstStartReportsOnlyTheLevelStart) {
    StartRun();
    ASSERT_THAT(Names(), ElementsAre("level_start"));
    EXPECT_EQ(Int(0, "level_number"), 1);
    EXPECT_EQ(Text(0, "level_name"), "sectormeadow") << "the lower-cased name of the field's grass";
    EXPECT_EQ(Int(0, "level_count"), 1);
}

TEST_F(AnalyticsTest, RestartInsideALevelReportsLeaveThenStartOfTheSameLevel) {
    // State saved by an earlier session. The stored level counts from zero and the reported one
    // from one, so 6 becomes level_number 7; the start counter goes from 4 to 5 and is reported as
    // level_count.
    StoredSettings::SetInt("Version", 1003);
    StoredSettings::SetString("AppVersion", "2.0.0");
    StoredSettings::SetInt("FirstStartGame", 1);
    StoredSettings::SetInt("StartCounter", 4);
    StoredSettings::SetInt("Level", 6);
    StartRun();
    // The order matters: the interrupted attempt is closed before the same level is opened again.
    ASSERT_THAT(Names(), ElementsAre("level_finish", "level_start"));
    EXPECT_EQ(Int(0, "level_number"), 7);
    EXPECT_EQ(Text(0, "result"), "leave");
    EXPECT_EQ(Int(1, "level_number"), 7);
    EXPECT_EQ(Int(1, "level_count"), 5);
}

TEST_F(AnalyticsTest, CompletionReportsWinAtOnceAndTheNextStartOneSecondOfGameTimeLater) {
    StartRun();
    events.clear();
    // These two seconds of play are the "time" of 2 expected in the finish event.
    StepSeconds(world, 2);  // in the level
    manager->ForceClearLevel();
    Step(world, 1);
    ASSERT_THAT(Names(), ElementsAre("level_finish"));
    EXPECT_EQ(Int(0, "level_number"), 1);
    EXPECT_EQ(Text(0, "result"), "win");
    EXPECT_EQ(Int(0, "time"), 2);
    EXPECT_EQ(Int(0, "level_count"), 2) << "the count already includes this completion";
    // An ad stops the game: the wait stands still.
    Time::SetTimeScale(0);
    // With the time scale at zero these 120 steps would be two seconds of play, twice the wait,
    // yet no start may appear.
    Step(world, 120);
    EXPECT_EQ(events.size(), 1u);
    Time::SetTimeScale(1);
    // A second is 60 steps. The step after clearing and these 58 make at most 59, so the start is
    // still due; three more bring the total to 62 and pass the mark.
    Step(world, 58);
    EXPECT_EQ(events.size(), 1u);
    Step(world, 3);
    ASSERT_THAT(Names(), ElementsAre("level_finish", "level_start"));
    EXPECT_EQ(Int(1, "level_number"), 2);
}

}  // namespace
}  // namespace gr::test
