/*
 * Runs a real LevelManager through its life: first start, saved-game start, collecting, paying,
 * energy changes, saving, quitting and rating prompts. The fixture creates the event channels and
 * attaches recorders, each test prepares StoredSettings and `settings`, and Make then builds the
 * manager and steps one frame. Results are read back from three places: the recorded events, the
 * stored keys and the manager's getters. Order matters, because start-up reads the store and
 * raises events itself. Saved values therefore go in before the manager is built, and tests
 * interested in later events clear the log first.
 */
#include "CoreTestSupport.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/Time.h"
#include "game/core/LevelManager.h"
#include "game/player/CharacterControll.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>

#include <chrono>
#include <climits>

namespace gr::test {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono;

// A level manager in a small world, with every channel recorded into one shared log.
class LevelManagerTest : public CoreTest {
public:
    void SetUp() override {
        CoreTest::SetUp();
        // Set before a manager exists, because start-up compares this version with the stored
        // AppVersion; StoreSavedGame writes the same text, so a plain second run sees no version
        // change.
        Application::SetVersionForTesting("2.0.0");
        // Takes the channel pointer by reference, so the fixture's member is filled in, and
        // creates an asset of whichever event type that pointer has. Recorder and channel must
        // carry the same payload type, int or Void.
        auto make = [&](const char* name, auto*& channel, auto& recorder) {
            using E = std::remove_pointer_t<std::remove_reference_t<decltype(channel)>>;
            // The reference has to be stripped before the pointer when E is worked out, since
            // decltype(channel) is a reference to a pointer.
            channel = world.Assets().Create<E>(name);
            channel->RegisterListener(&recorder);
        };
        make("stars", stars, starsRec);
        make("money", money, moneyRec);
        make("vegetables", vegetables, vegetablesRec);
        make("offer", offer, offerRec);
        make("version", version, versionRec);
        make("rateUs", rateUs, rateUsRec);
        make("full", full, fullRec);
        make("empty", empty, emptyRec);
        make("half", half, halfRec);
        make("almostEmpty", almostEmpty, almostEmptyRec);
        settings.maxEnergy = 100;
        // Equal to the capacity here; the first-run test lowers it to 60 to tell the pool's start
        // value apart from the value written to the store.
        settings.currentPetEnergy = 100;
        settings.fieldColors = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1), Color(1, 1, 0, 1)};
    }

    // Usable only after SetUp, as the pointers are null until then.
    LevelManager::Channels Channels() {
        LevelManager::Channels c;
        c.starCollect = stars;
        c.moneyCollect = money;
        c.vegetableCollect = vegetables;
        c.rewardedOffering = offer;
        c.differentVersionEvent = version;
        c.rateUs = rateUs;
        c.onEnergyFull = full;
        c.onEnergyEmpty = empty;
        c.onEnergyHalf = half;
        c.onEnergyAlmostEmpty = almostEmpty;
        return c;
    }

    // Builds the manager; `started` runs its start-up (the first frame).
    LevelManager* Make(bool started = true) {
        // Settings and channels are handed over inside the construction callback, ahead of any
        // step, because the very first frame already raises the counters and decides between a new
        // and a saved game.
        world.Construct("LevelManager", [&](Node& n) {
            manager = n.AddComponent<LevelManager>();
            manager->Configure(settings);
            manager->SetChannels(Channels());
        });
        if (started) Step(world, 1);
        return manager;
    }

    // What a second run finds in the store.
    void StoreSavedGame() {
        // The format version a manager writes itself. A lower number, such as 1002 in
        // NewGameDecision, makes the start-up discard this whole saved game.
        StoredSettings::SetInt("Version", 1003);
        StoredSettings::SetString("AppVersion", "2.0.0");
        StoredSettings::SetInt("StartCounter", 4);
        StoredSettings::SetInt("FirstStartGame", 1);
        StoredSettings::SetInt("Level", 7);
        StoredSettings::SetInt("Stars", 10);
        StoredSettings::SetInt("Moneys", 20);
        StoredSettings::SetInt("Vegetables", 5);
        StoredSettings::SetFloat("CurrentPetEnergy", 40);
        StoredSettings::SetInt("IsFirstBooster", 0);
        StoredSettings::SetInt("IsTrackOwn", 1);
        StoredSettings::SetInt("IsPetOwned", 1);
        StoredSettings::SetInt("IsGDPRConfirmed", 1);
    }

    // Empties both the shared log and each recorder's own values, since tests assert on either
    // one. Two loops are needed because the int and Void recorders are different types and cannot
    // share one initializer list.
    void ClearRecords() {
        log.clear();
        for (auto* r : {&starsRec, &moneyRec, &vegetablesRec, &offerRec}) r->values.clear();
        for (auto* r : {&versionRec, &rateUsRec, &fullRec, &emptyRec, &halfRec, &almostEmptyRec}) r->values.clear();
    }

    World world;
    LevelManager::Settings settings;
    LevelManager* manager = nullptr;
    // Order across channels is visible only here; a recorder's own `values` shows just its
    // channel. Int channels add entries like "stars:10", Void channels add the bare name.
    std::vector<std::string> log;
    // Created through the world's assets in SetUp; the fixture only borrows them and never deletes
    // them.
    IntEvent *stars = nullptr, *money = nullptr, *vegetables = nullptr, *offer = nullptr;
    VoidEvent *version = nullptr, *rateUs = nullptr, *full = nullptr, *empty = nullptr, *half = nullptr, *almostEmpty = nullptr;
    Recorder<int> starsRec{"stars", &log}, moneyRec{"money", &log}, vegetablesRec{"vegetables", &log}, offerRec{"offer", &log};
    Recorder<Void> versionRec{"version", &log}, rateUsRec{"rateUs", &log}, fullRec{"full", &log}, emptyRec{"empty", &log},
        halfRec{"half", &log}, almostEmptyRec{"almostEmpty", &log};
};

TEST_F(LevelManagerTest, FirstRunStartsANewGameAndWritesEveryKey) {
    settings.currentPetEnergy = 60;  // kept in the pool, while the store gets the capacity
    Make();
    // No saved game exists, so the three counters start at zero and the version channel is raised
    // as well.
    EXPECT_THAT(log, ElementsAre("stars:0", "money:0", "vegetables:0", "version"));
    struct IntKey {
        const char* key;
        int value;
    };
    for (IntKey k : {IntKey{"Level", 0}, {"Stars", 0}, {"Moneys", 0}, {"Vegetables", 0}, {"Version", 1003}, {"FinishCounter", 0},
                     {"IsFirstBooster", 1}, {"IsAlreadyRate", 0}, {"IsUpgradedByRewarded", 0}, {"IsTrackOwn", 0}, {"IsPetOwned", 0},
                     {"IsShopVisited", 0}, {"IsGDPRConfirmed", 0}, {"StartCounter", 1}, {"FirstStartGame", 1}}) {
        EXPECT_TRUE(StoredSettings::HasKey(k.key)) << k.key;
        // The default of -99 is none of the expected values, so a missing key cannot pass as a
        // stored zero.
        EXPECT_EQ(StoredSettings::GetInt(k.key, -99), k.value) << k.key;
    }
    for (const char* key : {"CurrentOutfit", "CurrentPet", "CurrentItem"}) {
        EXPECT_TRUE(StoredSettings::HasKey(key)) << key;
        EXPECT_EQ(StoredSettings::GetString(key, "missing"), "") << key;
    }
    EXPECT_EQ(StoredSettings::GetString("AppVersion"), "2.0.0");
    EXPECT_FLOAT_EQ(StoredSettings::GetFloat("CurrentPetEnergy"), 100);
    EXPECT_FLOAT_EQ(manager->CurrentPetEnergy(), 60);
    EXPECT_EQ(manager->Level(), 1);
    EXPECT_EQ(manager->LevelCounter(), 1);
    EXPECT_EQ(Application::TargetFrameRate(), 60);

    // 0.1 s later every counter is refreshed silently: stars, vegetables, then money.
    log.clear();
    // Seven frames of 1/60 s make about 0.117 s, just past the 0.1 s delay.
    Step(world, 7);
    EXPECT_THAT(log, ElementsAre("stars:0", "vegetables:0", "money:0"));
}

// Start-up raises loaded totals with a minus sign, while the getters return them positive: 10
// stored stars give "stars:-10" and StarsCount() 10. Later calls such as SetStarsCount raise the
// plain total, so a listener can tell a refresh from a change by the sign.
TEST_F(LevelManagerTest, SecondRunLoadsNegatedAmountsAndFlags) {
    StoreSavedGame();
    Make();
    EXPECT_THAT(log, ElementsAre("stars:-10", "money:-20", "vegetables:-5"));  // no version channel
    EXPECT_EQ(manager->StarsCount(), 10);
    EXPECT_EQ(manager->MoneysCount(), 20);
    EXPECT_EQ(manager->VegetableCount(), 5);
    EXPECT_EQ(manager->SavedLevel(), 7);
    // Level() is one above the saved level while no field has been passed in this run, hence 7
    // gives 8.
    EXPECT_EQ(manager->Level(), 8);
    // Each start counts once: the stored 4 becomes 5 during start-up, without waiting for a save.
    EXPECT_EQ(StoredSettings::GetInt("StartCounter"), 5);
    EXPECT_FLOAT_EQ(manager->CurrentPetEnergy(), 40);
    EXPECT_FALSE(manager->IsFirstBooster);
    EXPECT_TRUE(manager->IsOwnsTruck);
    EXPECT_TRUE(manager->IsOwnsPet);
    EXPECT_TRUE(manager->IsGDPRConfirmed);
    EXPECT_FALSE(manager->IsShopVisited);
    EXPECT_FALSE(manager->IsAlreadyRate);

    log.clear();
    Step(world, 7);
    EXPECT_THAT(log, ElementsAre("stars:-10", "vegetables:-5", "money:-20"));
}

// Starts from the same saved game in each case and changes one condition. The three conditions
// that force a new game must reset both the live amounts and the stored ones, and also raise the
// version channel once although the application version matches.
TEST_F(LevelManagerTest, NewGameDecision) {
    struct Case {
        const char* name;
        std::function<void(LevelManagerTest&)> arrange;
        bool newGame;
    };
    const std::vector<Case> cases{
        {"same format version", [](auto&) {}, false},
        {"older format version", [](auto&) { StoredSettings::SetInt("Version", 1002); }, true},
        {"designer forces it", [](auto& t) { t.settings.startNewGame = true; }, true},
        {"--new-game", [](auto&) { Application::SetNewGameRequested(true); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProcessState();
        // Set again after the reset, so that the version matches the AppVersion that
        // StoreSavedGame writes.
        Application::SetVersionForTesting("2.0.0");
        StoreSavedGame();
        // Runs after the saved game is stored, because a case may overwrite one of its keys, and
        // before Configure, because a case may change the settings.
        c.arrange(*this);
        ClearRecords();
        Node* node = world.Construct(std::string("LM ") + c.name, [&](Node& n) {
            manager = n.AddComponent<LevelManager>();
            manager->Configure(settings);
            manager->SetChannels(Channels());
        });
        Step(world, 1);
        EXPECT_EQ(manager->StarsCount(), c.newGame ? 0 : 10);
        EXPECT_EQ(StoredSettings::GetInt("Stars"), c.newGame ? 0 : 10);
        EXPECT_EQ(StoredSettings::GetInt("Level"), c.newGame ? 0 : 7);
        EXPECT_EQ(StoredSettings::GetInt("Version"), 1003);
        EXPECT_EQ(versionRec.values.size(), c.newGame ? 1u : 0u);
        EXPECT_EQ(manager->Level(), c.newGame ? 1 : 8);
        // The settings belong to the fixture and outlive the case; left on, the flag would force a
        // new game in the following ones too.
        settings.startNewGame = false;
        world.Destroy(node);
        Step(world, 1);
    }
}

// A different application version is not a different format version: the event is raised but the
// saved amounts stay. The new version text is checked after AutoSave, so the next start finds a
// match.
TEST_F(LevelManagerTest, ChangedApplicationVersionKeepsTheAmountsAndTellsOnce) {
    StoreSavedGame();
    StoredSettings::SetString("AppVersion", "1.9.0");
    Make();
    EXPECT_EQ(versionRec.values.size(), 1u);
    EXPECT_EQ(manager->MoneysCount(), 20);
    manager->AutoSave();
    EXPECT_EQ(StoredSettings::GetString("AppVersion"), "2.0.0");
}

TEST_F(LevelManagerTest, CollectAndDelayedCollect) {
    Make();
    Step(world, 10);  // past the start-up refresh of the counters
    ClearRecords();
    manager->SetStarsCount(10);
    manager->CollectItem(CollectableType::Star, 5);
    manager->CollectItem(CollectableType::None, 5);
    manager->CollectItem(CollectableType::Vegetable, 2);
    // Each entry is the new total, not the amount added: 10 + 5 gives 15. Collecting None raises
    // nothing.
    EXPECT_THAT(log, ElementsAre("stars:10", "stars:15", "vegetables:2"));

    log.clear();
    manager->DelayCollectItem(CollectableType::Money, 3, 0.5f);
    manager->DelayCollectItem(CollectableType::Money, 4, 0.25f);
    Step(world, 20);  // 0.33 s
    EXPECT_THAT(log, ElementsAre("money:4"));
    Step(world, 20);
    // The delays run independently, so the later request with the shorter delay lands first. After
    // 40 frames, about 0.67 s, the 3 from the first request is added to the 4 already there.
    EXPECT_THAT(log, ElementsAre("money:4", "money:7"));
}

// Stored numbers written by hand or by a broken build: each is held within its range where it is
// read (with a warning naming the key) and the game-wide field index never wraps.
TEST_F(LevelManagerTest, StoredNumbersOutOfRangeAreHeldInRange) {
    constexpr int kMax = LevelManager::kMaxSavedLevel;
    struct Case {
        const char* key;
        int stored;
        int savedLevel, stars, moneys, startCounter;
        std::size_t warnings = 1;
    };
    // Only the named key is damaged; the other columns show that the remaining values load
    // untouched. StartCounter is the value after counting: -3 is held at 0 and becomes 1, while
    // INT_MAX stays where it is, as one more would overflow.
    const Case cases[] = {
        {"Level", -5, 0, 10, 20, 5},
        {"Level", INT_MAX, kMax, 10, 20, 5},
        {"Stars", -7, 7, 0, 20, 5},
        {"Moneys", INT_MIN, 7, 10, 0, 5},
        {"StartCounter", INT_MAX, 7, 10, 20, INT_MAX, 0},  // in range; counting on does not wrap
        {"StartCounter", -3, 7, 10, 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.stored));
        ResetProcessState();
        std::vector<std::string> warnings;
        // Installed before Make, since the stored numbers are read during start-up, and removed
        // right after it, because the lambda refers to a vector that dies with this loop pass.
        Log::SetObserver([&](LogLevel level, std::string_view line) {
            if (level == LogLevel::Warning) warnings.emplace_back(line);
        });
        StoreSavedGame();
        StoredSettings::SetInt(c.key, c.stored);
        Make();
        Log::SetObserver({});
        EXPECT_EQ(manager->SavedLevel(), c.savedLevel);
        EXPECT_EQ(manager->StarsCount(), c.stars);
        EXPECT_EQ(manager->MoneysCount(), c.moneys);
        EXPECT_EQ(StoredSettings::GetInt("StartCounter"), c.startCounter);
        ASSERT_EQ(warnings.size(), c.warnings);
        if (c.warnings) {
            EXPECT_NE(warnings[0].find(std::string("\"") + c.key + "\""), std::string::npos) << warnings[0];
        }
        EXPECT_GT(manager->Level(), 0);
        // Passing three fields pushes the level up before saving. With the saved level already at
        // kMax, the sum must be held at kMax, both in the store and in Level().
        manager->CurrentFieldIndex = 3;
        manager->AutoSave();
        EXPECT_GE(StoredSettings::GetInt("Level"), 0);
        EXPECT_LE(StoredSettings::GetInt("Level"), kMax);
        EXPECT_GT(manager->Level(), 0);
        world.Destroy(&manager->node());
        Step(world, 1);
    }
}

// With a capacity of 100, a stored 1e30 loads as 100 and -5 loads as 0. The limit applies to
// loading; EnergyThresholds shows that SetCurrentPetEnergy keeps 120 and -5 as given.
TEST_F(LevelManagerTest, StoredPetEnergyIsHeldWithinTheCapacity) {
    for (float stored : {1e30f, -5.0f}) {
        ResetProcessState();
        StoreSavedGame();
        StoredSettings::SetFloat("CurrentPetEnergy", stored);
        Make();
        EXPECT_FLOAT_EQ(manager->CurrentPetEnergy(), stored > 0 ? 100.0f : 0.0f);
        world.Destroy(&manager->node());
        Step(world, 1);
    }
}

// Both ends are covered: 10 - 25 stops at 0 instead of -15, and adding 5 to INT_MAX stays at
// INT_MAX instead of wrapping to a negative total.
TEST_F(LevelManagerTest, ATotalNeverGoesBelowZero) {
    Make();
    manager->SetStarsCount(10);
    manager->CollectItem(CollectableType::Star, -25);
    EXPECT_EQ(manager->StarsCount(), 0);
    manager->SetMoneysCount(INT_MAX);
    manager->CollectItem(CollectableType::Money, 5);
    EXPECT_EQ(manager->MoneysCount(), INT_MAX);
}

TEST_F(LevelManagerTest, PayingRunsTheCallbackFirstThenDeducts) {
    Make();
    manager->SetMoneysCount(30);
    ClearRecords();
    int paid = 0;
    // One more than is held, so neither the callback nor the deduction may happen.
    manager->PayCollectables(CollectableType::Money, 31, [&] { ++paid; }, "shop");
    EXPECT_EQ(paid, 0);
    EXPECT_TRUE(log.empty());

    // The callback writes into the same log as the channels, which proves the order: it runs
    // before the new total is raised. A price equal to the amount held is payable.
    manager->PayCollectables(CollectableType::Money, 30, [&] { log.push_back("validated"); }, "shop");
    EXPECT_THAT(log, ElementsAre("validated", "money:0"));
    EXPECT_EQ(manager->MoneysCount(), 0);

    // No advertisement is ready, so a price of one advertisement cannot be paid.
    log.clear();
    EXPECT_FALSE(manager->CheckCollectableCost(CollectableType::None, 0));
    manager->PayCollectables(CollectableType::None, 0, [&] { ++paid; }, "shop");
    EXPECT_EQ(paid, 0);
    EXPECT_TRUE(log.empty());

    manager->SetStarsCount(5);
    manager->PayCollectables(CollectableType::Star, 5, nullptr, "shop");  // no callback is fine
    EXPECT_EQ(manager->StarsCount(), 0);
    // A type value outside the kinds used here counts as affordable at any price.
    EXPECT_TRUE(manager->CheckCollectableCost(static_cast<CollectableType>(9), 1000));
}

TEST_F(LevelManagerTest, RewardedOfferPayloads) {
    Make();
    struct Case {
        CollectableType type;
        int price, held, payload;
    };
    // The payload is the missing amount for money: a price of 100 with 40 held gives 60. When the
    // money suffices, even exactly, it is -1. Stars give -1 although all 100 are missing, and so
    // does None.
    for (Case c : {Case{CollectableType::Money, 100, 40, 60}, Case{CollectableType::Money, 100, 120, -1}, Case{CollectableType::Money, 100, 100, -1},
                   Case{CollectableType::Star, 100, 0, -1}, Case{CollectableType::None, -1, 0, -1}}) {
        manager->SetMoneysCount(c.held);
        manager->SetStarsCount(c.held);
        offerRec.values.clear();
        manager->RewardedOffer(c.type, c.price);
        EXPECT_THAT(offerRec.values, ElementsAre(c.payload)) << c.price << " with " << c.held;
    }
}

TEST_F(LevelManagerTest, EnergyThresholds) {
    Make();
    struct Case {
        float from, to;
        const char* raised;  // "" for none
    };
    // An event marks crossing 50 ("half") or 20 ("almostEmpty") in either direction, and the limit
    // itself belongs to the upper side: 50 to 49.9 and 19 to 20 both cross. At most one event is
    // raised: 15 to 60 passes both limits but gives only "half". Reaching 0 or 100 takes
    // precedence, and repeats there raise again, as 0 to 0 does.
    for (Case c : {Case{60, 45, "half"}, Case{45, 60, "half"}, Case{45, 30, ""}, Case{30, 15, "almostEmpty"}, Case{15, 30, "almostEmpty"},
                   Case{15, 0, "empty"}, Case{15, -5, "empty"}, Case{0, 0, "empty"}, Case{50, 100, "full"}, Case{100, 100, "full"},
                   Case{90, 120, "full"}, Case{15, 60, "half"}, Case{50, 49.9f, "half"}, Case{19, 20, "almostEmpty"}, Case{80, 70, ""}}) {
        manager->SetCurrentPetEnergy(c.from);
        // Setting the start value may itself cross a limit, so its events are dropped before the
        // move under test.
        log.clear();
        manager->SetCurrentPetEnergy(c.to);
        std::vector<std::string> want;
        if (*c.raised) want.push_back(c.raised);
        EXPECT_EQ(log, want) << c.from << " -> " << c.to;
        EXPECT_FLOAT_EQ(manager->CurrentPetEnergy(), c.to);
    }
}

TEST_F(LevelManagerTest, ColourRhythmContinuesAtTheGameWideIndex) {
    struct Case {
        int savedLevel, colours, colorIndex, countdown;
    };
    // The countdown is 3 - level % 3, and the colour index is (level - level / 3) % colours, so
    // the colour moves on in two of each three fields. Level 7 with 4 colours: countdown 3 - 1 =
    // 2, index (7 - 2) % 4 = 1. Level 5: countdown 1, index (5 - 1) % 4 = 0, where the palette
    // wraps.
    for (Case c : {Case{7, 4, 1, 2}, Case{0, 4, 0, 3}, Case{2, 4, 2, 1}, Case{3, 4, 2, 3}, Case{5, 4, 0, 1}, Case{7, 2, 1, 2}}) {
        ResetProcessState();
        StoreSavedGame();
        StoredSettings::SetInt("Level", c.savedLevel);
        settings.fieldColors.assign(static_cast<std::size_t>(c.colours), Color(1, 1, 1, 1));
        // Built without SetChannels, so start-up also has to cope with having no channels at all.
        Node* node = world.Construct("LM", [&](Node& n) {
            manager = n.AddComponent<LevelManager>();
            manager->Configure(settings);
        });
        Step(world, 1);
        EXPECT_EQ(manager->ColorIndex(), c.colorIndex) << "b=" << c.savedLevel;
        EXPECT_EQ(manager->ColorFieldsCountdown().value, c.countdown) << "b=" << c.savedLevel;
        world.Destroy(node);
        Step(world, 1);
    }
}

TEST_F(LevelManagerTest, AutoSaveWritesTheRunAndFocusLossAndPauseSaveIt) {
    StoreSavedGame();
    Make();
    manager->CurrentFieldIndex = 2;
    manager->SetStarsCount(11);
    manager->IsShopVisited = true;
    manager->IsAlreadyRate = true;
    manager->IsOwnsPet = false;
    manager->SetCurrentPetEnergy(55);
    manager->AutoSave();
    // The saved level 7 plus the current field index 2.
    EXPECT_EQ(StoredSettings::GetInt("Level"), 9);
    EXPECT_EQ(StoredSettings::GetInt("Stars"), 11);
    EXPECT_EQ(StoredSettings::GetInt("Moneys"), 20);
    EXPECT_EQ(StoredSettings::GetInt("IsShopVisited"), 1);
    EXPECT_EQ(StoredSettings::GetInt("IsAlreadyRate"), 1);
    EXPECT_EQ(StoredSettings::GetInt("IsPetOwned"), 0);
    EXPECT_EQ(StoredSettings::GetInt("IsTrackOwn"), 1);
    // Saving does not count as another start.
    EXPECT_EQ(StoredSettings::GetInt("StartCounter"), 5);
    EXPECT_FLOAT_EQ(StoredSettings::GetFloat("CurrentPetEnergy"), 55);

    manager->SetMoneysCount(21);
    world.SendApplicationFocus(true);  // regaining focus saves nothing
    world.SendApplicationPause(false);
    // Changing the amount does not touch the store; the 21 reaches it only through the save on
    // losing focus.
    EXPECT_EQ(StoredSettings::GetInt("Moneys"), 20);
    world.SendApplicationFocus(false);
    EXPECT_EQ(StoredSettings::GetInt("Moneys"), 21);
    manager->SetMoneysCount(22);
    world.SendApplicationPause(true);
    EXPECT_EQ(StoredSettings::GetInt("Moneys"), 22);
}

// Quitting saves while the singletons still answer, before anything hears of the quit.
struct QuitSeen {
    bool managerOnPause = false;
    int moneysAtQuit = -1;
};
class QuitWitness : public Component {
public:
    void OnApplicationPause(bool paused) override {
        // Shows that the quit sends a pause first, at a moment when the singleton can still be
        // reached.
        if (paused) seen->managerOnPause = LevelManager::Instance() != nullptr;
    }
    // The default of -1 sets a missing key apart from any saved total.
    void OnApplicationQuit() override { seen->moneysAtQuit = StoredSettings::GetInt("Moneys", -1); }
    QuitSeen* seen = nullptr;
};

TEST_F(LevelManagerTest, QuittingSavesBeforeTheQuitIsHeard) {
    Make();
    QuitSeen seen;
    world.CreateNode("Witness")->AddComponent<QuitWitness>()->seen = &seen;  // the quit tears it down
    manager->SetMoneysCount(42);
    world.Quit();
    // The new game stored 0 moneys, so a 42 seen by the quit handler can only come from a save
    // made during Quit, before that handler ran.
    EXPECT_TRUE(seen.managerOnPause);
    EXPECT_EQ(seen.moneysAtQuit, 42);
    LogRecorder quiet;
    EXPECT_EQ(LevelManager::Instance(), nullptr);
}

TEST_F(LevelManagerTest, RateUsAtMostOnceADay) {
    LocalDateTime now = local_days{year{2026} / December / 23} + hours{10};
    // The clock reads `now` by reference, so advancing the local variable moves the time the
    // manager sees.
    DateTimeText::SetClockForTesting([&] { return now; });
    Make();
    manager->RateUsDialogue();  // the application started less than 3 s ago
    EXPECT_TRUE(rateUsRec.values.empty());
    // 200 frames are about 3.3 s, enough to pass the 3 s wait after the application's start.
    Step(world, 200);

    manager->RateUsDialogue();
    EXPECT_EQ(rateUsRec.values.size(), 1u);
    EXPECT_EQ(StoredSettings::GetString("RateDateTime"), "12/23/2026 10:00:00");
    // Only 23 hours after the last prompt, so nothing is raised. The next step brings the gap to
    // 24 hours and one second, which raises the event again and stores the new time.
    now += hours{23};
    manager->RateUsDialogue();
    EXPECT_EQ(rateUsRec.values.size(), 1u);
    now += hours{1} + seconds{1};
    manager->RateUsDialogue();
    EXPECT_EQ(rateUsRec.values.size(), 2u);
    EXPECT_EQ(StoredSettings::GetString("RateDateTime"), "12/24/2026 10:00:01");

    // Once rated, even a gap of five days brings no further prompt.
    manager->IsAlreadyRate = true;
    now += days{5};
    manager->RateUsDialogue();
    EXPECT_EQ(rateUsRec.values.size(), 2u);
}

TEST_F(LevelManagerTest, UnreadableRateDateCountsAsTheEarliest) {
    DateTimeText::SetClockForTesting([] { return local_days{year{2026} / March / 4} + hours{9}; });
    Make();
    Step(world, 200);
    // Covers plain text, dots in place of slashes, an empty value, and a well-formed text with
    // month 13 and day 40. Each one must allow the prompt and be replaced by a readable time.
    for (const char* stored : {"garbage", "23.12.2026 05:33:45", "", "13/40/2026 00:00:00"}) {
        StoredSettings::SetString("RateDateTime", stored);
        rateUsRec.values.clear();
        manager->RateUsDialogue();
        EXPECT_EQ(rateUsRec.values.size(), 1u) << stored;
        EXPECT_EQ(StoredSettings::GetString("RateDateTime"), "03/04/2026 09:00:00");
    }
}

TEST_F(LevelManagerTest, TimersAdvanceInTheLateTick) {
    Make();
    const float ad0 = manager->AdTimer;
    // The timer begins at 30 and has gained one frame of 1/60 s.
    EXPECT_NEAR(ad0, 30 + 1 / 60.0f, 1e-4);  // the first frame's late tick has run
    Step(world, 60);
    EXPECT_NEAR(manager->AdTimer, ad0 + 1, 1e-3);
    // Freezing holds the ad timer only; the level timer still gains a full second over the next 60
    // frames.
    manager->IsTimersFrozen = true;
    const float level = manager->LevelTimer;
    Step(world, 60);
    EXPECT_NEAR(manager->AdTimer, ad0 + 1, 1e-3);
    EXPECT_NEAR(manager->LevelTimer, level + 1, 1e-3);
}

TEST_F(LevelManagerTest, AdTimerWaitsWhileTheCharacterRidesTheMount) {
    // Created ahead of the manager, which has the character in `Character` after start-up without
    // the test assigning it.
    auto* character = world.CreateNode("Player")->AddComponent<CharacterControll>();
    Make();
    ASSERT_EQ(manager->Character.Get(), character);
    character->IsMount = true;
    const float ad = manager->AdTimer;
    Step(world, 30);
    EXPECT_FLOAT_EQ(manager->AdTimer, ad);
    character->IsMount = false;
    Step(world, 30);
    EXPECT_GT(manager->AdTimer, ad);
}

TEST_F(LevelManagerTest, StartUpMakesTheClearTextureAppliesTheFogAndReports) {
    StoreSavedGame();
    Node* cameraNode = world.CreateNode("Main Camera");
    cameraNode->tag = "MainCamera";
    auto* camera = cameraNode->AddComponent<Camera>();
    // Starts with a different clear mode, so that the switch to a solid colour is really observed.
    camera->clearFlags = CameraClearFlags::Depth;
    settings.fogColor = Color(0.2f, 0.4f, 0.6f, 1);
    Make();
    EXPECT_EQ(RenderSettings::Current().fogColor, settings.fogColor);
    EXPECT_EQ(camera->backgroundColor, settings.fogColor);
    EXPECT_EQ(camera->clearFlags, CameraClearFlags::SolidColor);
    ASSERT_TRUE(manager->ClearTexture);
    ASSERT_EQ(manager->ClearTexture->Width(), 128);
    ASSERT_EQ(manager->ClearTexture->Height(), 128);
    const std::vector<std::uint8_t> bytes = manager->ClearTexture->ToRGBA8();
    ASSERT_EQ(bytes.size(), 128u * 128u * 4u);
    // Four bytes per pixel: each fourth one is alpha and fully opaque at 255, the other three are
    // mid grey at 128.
    for (std::size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], i % 4 == 3 ? 255 : 128) << i;
    // The report shows Level(), so the saved 7 appears as 8.
    EXPECT_EQ(RunReport::SummaryFields(), "level=8 stars=10 money=20 vegetables=5");
}

TEST_F(LevelManagerTest, EnergyConsumptionWithoutAPetIsTheHandlersRate) {
    Make();
    manager->SetEnergyConsumptionRate(2.5f);
    manager->SetEnergyPerVegetable(7);
    EXPECT_FLOAT_EQ(manager->EnergyConsumptionRate(), 2.5f);
    EXPECT_FLOAT_EQ(manager->EnergyPerVegetable(), 7);
    EXPECT_FLOAT_EQ(manager->MaxEnergy(), 100);
    EXPECT_FLOAT_EQ(manager->ThresholdEnergyRatio(), 0.7f);
}

// No frame is stepped, so the instance must be reachable before start-up has run.
TEST_F(LevelManagerTest, InstanceIsTheSceneManager) {
    Make(false);
    EXPECT_EQ(LevelManager::Instance(), manager);
}

}  // namespace
}  // namespace gr::test
