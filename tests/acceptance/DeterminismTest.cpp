// Two headless runs with one seed are the same run: the same progress and summary lines and the
// same stored keys, whatever the machine's speed. (The resident memory of a progress line and the
// wall-clock date of the rating prompt are the only things allowed to differ.)
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <regex>
#include <string>
#include <sys/wait.h>

namespace {

struct PlayRun {
    int exitCode = -1;
    std::string output;
    std::string keys;  // key|kind|value, one a line, by key
};

PlayRun Play(const gr::test::TempDir& dir, unsigned seed) {
    const std::string cmd = std::string(GRASSROAD_BINARY) + " --headless --autoplay --seed " + std::to_string(seed) +
                            " --fields 2 --frames 60000 --data-dir " + dir.Str() + " 2>/dev/null";
    PlayRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    static const std::regex rss("rss [0-9]+ KiB");
    while (std::fgets(buf.data(), buf.size(), p)) r.output += std::regex_replace(std::string(buf.data()), rss, "rss - KiB");
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    sqlite3* db = nullptr;
    const std::string file = (dir.Path() / "settings.db").string();
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM settings WHERE key <> 'RateDateTime' ORDER BY key", -1, &st,
                               nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int i = 0; i < 3; ++i)
                    r.keys += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, i))) + (i < 2 ? "|" : "\n");
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return r;
}

TEST(Determinism, TwoRunsWithOneSeedAreTheSameRun) {
    gr::test::TempDir first, second;
    const PlayRun a = Play(first, 5), b = Play(second, 5);
    ASSERT_EQ(a.exitCode, 0) << a.output;
    ASSERT_EQ(b.exitCode, 0) << b.output;
    ASSERT_NE(a.output.find("summary: "), std::string::npos) << a.output;
    EXPECT_EQ(a.output, b.output);
    EXPECT_NE(a.keys.find("Level|int|"), std::string::npos) << a.keys;
    EXPECT_EQ(a.keys, b.keys);
}

}  // namespace
