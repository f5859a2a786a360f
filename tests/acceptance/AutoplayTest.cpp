// The real program plays by itself, headless: the autopilot mows two fields and the save holds
// the level reached and the stars of the reward rings.
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

using ::testing::HasSubstr;

struct PlayResult {
    int exitCode = -1;
    std::string output;
};

PlayResult Play(const std::string& args) {
    const std::string cmd = std::string(GRASSROAD_BINARY) + " " + args + " 2>&1";
    PlayResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    while (std::fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

long long StoredInt(const gr::test::TempDir& dir, const char* key) {
    sqlite3* db = nullptr;
    long long value = -999;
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

TEST(Autoplay, MowsTwoFieldsAndSavesTheProgress) {
    gr::test::TempDir dir;
    // A generous frame cap: a stuck autopilot fails the run instead of hanging the test.
    const PlayResult run = Play("--headless --autoplay --seed 1 --fields 2 --frames 60000 --data-dir " + dir.Str());
    ASSERT_EQ(run.exitCode, 0) << run.output.substr(run.output.size() > 4000 ? run.output.size() - 4000 : 0);
    EXPECT_THAT(run.output, HasSubstr("progress: field 1 completed"));
    EXPECT_THAT(run.output, HasSubstr("progress: field 2 completed"));
    EXPECT_THAT(run.output, HasSubstr("fields=2"));
    EXPECT_EQ(StoredInt(dir, "Level"), 2);
    EXPECT_GT(StoredInt(dir, "Stars"), 0);
}

}  // namespace
