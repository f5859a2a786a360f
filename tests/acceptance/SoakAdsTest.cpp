// Ten fields played headless by the autopilot against the simulated ad network: interstitials
// come between fields after the cool-down, loot boxes are cut and their rewards taken, the
// booster and a money offer are accepted through their buttons, and analytics holds the
// level, ad and reward events in order with their parameters in order.
#include "support/Program.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <regex>
#include <string>

namespace {

using Json = nlohmann::ordered_json;
using Keys = std::vector<std::string>;

int SummaryValue(const std::string& output, const std::string& key) {
    std::smatch m;
    const std::regex re("summary:.* " + key + "=(-?[0-9]+)");
    return std::regex_search(output, m, re) ? std::stoi(m[1]) : -1;
}

Keys KeysOf(const Json& params) {
    Keys k;
    for (auto it = params.begin(); it != params.end(); ++it) k.push_back(it.key());
    return k;
}

TEST(SoakAds, TenFieldsWithAdsLootBoxesAndBoostersReportInOrder) {
    gr::test::TempDir dir;
    // The simulated network as shipped, with short ads so that the run stays quick.
    {
        std::ifstream shipped(std::string(GRASSROAD_SOURCE_DIR) + "/content/data/ads.json");
        Json ads = Json::parse(shipped);
        ads["interstitialSeconds"] = 1;
        ads["rewardedSeconds"] = 2;
        std::ofstream(dir.Path() / "ads.json") << ads.dump();
    }
    const gr::test::ProgramRun run =
        gr::test::RunProgram("--headless --autoplay --seed 1 --fields 10 --frames 400000 --ads " + (dir.Path() / "ads.json").string() + " --data-dir " + dir.Str());
    const std::string& output = run.output;
    ASSERT_EQ(run.exitCode, 0) << gr::test::Tail(output);
    EXPECT_GT(SummaryValue(output, "money"), 0) << "money came from the loot boxes and the booster's offers";
    EXPECT_GT(SummaryValue(output, "stars"), 0);
    EXPECT_GT(SummaryValue(output, "interstitials"), 0);
    EXPECT_GT(SummaryValue(output, "lootboxes"), 0);
    EXPECT_GT(SummaryValue(output, "boosters"), 0);
    EXPECT_GT(SummaryValue(output, "offers"), 0) << "a money offer beside the shop was taken";
    EXPECT_GT(SummaryValue(output, "offer_money"), 0);
    EXPECT_GT(SummaryValue(output, "mower_cells"), 0) << "the ride-on mower of the booster mows";
    EXPECT_THAT(output, ::testing::HasSubstr("progress: field 10 completed"));

    std::ifstream in(dir.Path() / "analytics.jsonl");
    std::vector<Json> events;
    for (std::string line; std::getline(in, line);) events.push_back(Json::parse(line));
    ASSERT_FALSE(events.empty());

    // Parameters in the order of the event table.
    const std::map<std::string, Keys> order = {
        {"level_start", {"level_number", "level_name", "level_count", "level_type", "game_mode"}},
        {"level_finish", {"level_number", "level_name", "level_count", "level_type", "game_mode", "result", "time"}},
        {"video_ads_started", {"ad_type", "placement", "result", "connection"}},
        {"video_ads_watch", {"ad_type", "placement", "result", "connection", "level_number", "level_name", "level_count"}},
        {"video_ads_available", {"ad_type", "placement", "result", "connection"}},
        {"purchase", {"adUnitIdentifier", "currency", "networkName ", "value", "location"}},
        {"rate_us", {"show_reason", "rate_result"}},
    };
    int nextStart = 1, finishedWins = 0, interstitials = 0, lootboxes = 0, boosters = 0, offers = 0;
    // Per ad type: a show that started and has not been reported closed yet.
    std::map<std::string, bool> pending;
    bool lootboxReported = false;
    for (const Json& e : events) {
        const std::string name = e["name"];
        const Json& p = e["params"];
        if (auto it = order.find(name); it != order.end()) {
            EXPECT_EQ(KeysOf(p), it->second) << name;
        }
        if (name == "level_start") {
            EXPECT_EQ(p["level_number"], nextStart) << "each level starts once, in order";
            ++nextStart;
        } else if (name == "level_finish") {
            EXPECT_EQ(p["result"], "win");
            EXPECT_EQ(p["level_number"], nextStart - 1) << "a level finishes after it started, before the next starts";
            ++finishedWins;
        } else if (name == "video_ads_started") {
            const std::string type = p["ad_type"];
            if (p["result"] == "start") {
                EXPECT_FALSE(pending[type]) << "one " << type << " ad at a time";
                pending[type] = true;
                if (type == "interstitial") {
                    EXPECT_GE(finishedWins, 2) << "interstitials start from the second completed field";
                    ++interstitials;
                }
            } else {
                pending[type] = false;
            }
        } else if (name == "video_ads_watch") {
            const std::string type = p["ad_type"], placement = p["placement"];
            EXPECT_TRUE(pending[type]) << "a " << type << " ad closes after it started";
            if ((placement == "lootbox" || placement == "boostercar") && !lootboxReported) {
                // The loot-box window and the car booster report their own "watched" at the
                // reward, before the close.
                lootboxReported = true;
                if (placement == "lootbox") ++lootboxes;
                continue;
            }
            lootboxReported = false;
            pending[type] = false;
            if (placement == "booster" && p["result"] == "watched") ++boosters;
            if ((placement == "offer" || placement == "extra_money") && p["result"] == "watched") ++offers;
        }
    }
    EXPECT_EQ(finishedWins, 10);
    EXPECT_GE(nextStart, 11);
    EXPECT_GT(interstitials, 0);
    EXPECT_GT(lootboxes, 0);
    EXPECT_GT(boosters, 0);
    EXPECT_GT(offers, 0);
}

}  // namespace
