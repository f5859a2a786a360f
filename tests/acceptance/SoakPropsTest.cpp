// Twenty fields played by the autopilot: the saw cuts fences, crates, chains and giant carrots,
// every garage kind of the road comes by, the shop van stops at level 5, a chest opens exactly
// when it was paid for, and the shard progress it gave survives the next run.
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <sys/wait.h>

namespace {

struct PlayResult {
    int exitCode = -1;
    std::string output;
};

PlayResult Play(const gr::test::TempDir& dir, const std::string& args) {
    const std::string cmd = std::string(GRASSROAD_BINARY) + " --headless --autoplay --data-dir " + dir.Str() + " " + args + " 2>&1";
    PlayResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    while (std::fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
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

long long StoredInt(const gr::test::TempDir& dir, const char* key) {
    sqlite3* db = nullptr;
    long long value = 0;
    const std::string file = (dir.Path() / "settings.db").string();
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key, -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

std::string Tail(const std::string& s) { return s.substr(s.size() > 4000 ? s.size() - 4000 : 0); }

TEST(SoakProps, TwentyFieldsMeetEveryPropGarageTheVanAndAPaidChest) {
    gr::test::TempDir dir;
    const PlayResult run = Play(dir, "--seed 1 --new-game --fields 20 --frames 400000");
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
    const PlayResult next = Play(dir, "--seed 2 --fields 2 --frames 60000");
    ASSERT_EQ(next.exitCode, 0) << Tail(next.output);
    EXPECT_GE(StoredInt(dir, "outfit_puzzle_bee"), bee);
}

}  // namespace
