// Twenty fields played by the autopilot: the saw cuts fences, crates, chains and giant carrots,
// every garage kind of the road comes by, the shop van stops at level 5, a chest opens exactly
// when it was paid for, and the shard progress it gave survives the next run.
#include "support/Program.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

namespace {

using gr::test::ProgramRun;
using gr::test::Tail;

ProgramRun Play(const gr::test::TempDir& dir, const std::string& args) {
    return gr::test::RunProgram("--headless --autoplay --data-dir " + dir.Str() + " " + args);
}

// The counters of the summary's "props=" field.
std::map<std::string, long long> PropsCounters(const std::string& output) {
    std::map<std::string, long long> out;
    std::smatch m;
    if (!std::regex_search(output, m, std::regex("props=([a-z_:0-9,]+)"))) return out;
    const std::string field = m[1];
    static const std::regex pair("([a-z_]+):([0-9]+)");
    for (auto it = std::sregex_iterator(field.begin(), field.end(), pair); it != std::sregex_iterator(); ++it)
        out[(*it)[1]] = std::stoll((*it)[2]);
    return out;
}

// A stored whole number, 0 when there is none.
long long StoredInt(const gr::test::TempDir& dir, const char* key) { return gr::test::StoredInt(dir.Path(), key, 0); }

TEST(SoakProps, TwentyFieldsMeetEveryPropGarageTheVanAndAPaidChest) {
    gr::test::TempDir dir;
    const ProgramRun run = Play(dir, "--seed 1 --new-game --fields 20 --frames 400000");
    ASSERT_EQ(run.exitCode, 0) << Tail(run.output);
    EXPECT_NE(run.output.find("fields=20"), std::string::npos) << Tail(run.output);
    auto c = PropsCounters(run.output);
    ASSERT_FALSE(c.empty()) << Tail(run.output);
    for (const char* k : {"props_cut", "crates", "carrots", "chains", "garage_normal", "garage_booster", "garage_loot", "van_visits", "chest_offers"})
        EXPECT_GT(c[k], 0) << k << "\n" << Tail(run.output);
    EXPECT_NE(run.output.find("shop van at level 5 (saws)"), std::string::npos);
    EXPECT_NE(run.output.find("shop van at level 10 (outfits)"), std::string::npos);
    // A chest opens for each payment, in stars or by an ad watched to its reward, and for
    // nothing else; offers turned down stay shut.
    EXPECT_GT(c["chests_paid"], 0) << Tail(run.output);
    EXPECT_EQ(c["chests_opened"], c["chests_paid"] + c["chests_ad"]);
    EXPECT_GE(c["chest_offers"], c["chests_paid"] + c["chests_ad"]);

    // The shards the chests gave are stored and the next run goes on from them.
    const long long bee = StoredInt(dir, "outfit_puzzle_bee");
    EXPECT_EQ(bee + StoredInt(dir, "outfit_puzzle_fox"), c["shards"]);
    EXPECT_GT(bee, 0);
    const ProgramRun next = Play(dir, "--seed 2 --fields 2 --frames 60000");
    ASSERT_EQ(next.exitCode, 0) << Tail(next.output);
    EXPECT_GE(StoredInt(dir, "outfit_puzzle_bee"), bee);
}

}  // namespace
