// The real program, headless, across runs that share a data folder: the first run writes the
// new game's keys, the next one loads them, and a run stopped by a signal has saved.
#include "support/Fixture.h"
#include "support/Program.h"
#include "support/TestWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <variant>

namespace {

using ::testing::HasSubstr;
using Value = std::variant<long long, double, std::string>;

using RunResult = gr::test::ProgramRun;

RunResult RunGame(const std::string& args) { return gr::test::RunProgram(args); }

// The settings store of a data folder, read as the program left it.
class Store {
public:
    // SQLITE_OPEN_CREATE is left out, so a missing settings.db makes the open fail instead of
    // leaving a new empty file that a later run would find.
    explicit Store(const std::filesystem::path& dir) {
        const std::string file = (dir / "settings.db").string();
        if (sqlite3_open_v2(file.c_str(), &_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            // SQLite can hand back a handle even when the open fails, and it still has to be
            // closed. Setting it to null makes Ok() false and turns the destructor's close into a
            // no-op.
            sqlite3_close(_db);
            _db = nullptr;
        }
    }
    ~Store() { sqlite3_close(_db); }
    bool Ok() const { return _db != nullptr; }

    // Empty when the store did not open, the query cannot be prepared or the key has no row.
    // Otherwise the row's kind column picks the variant's alternative, so a 100 stored as "int"
    // does not equal an expected 100.0.
    std::optional<Value> Get(const std::string& key) const {
        if (!_db) return std::nullopt;
        sqlite3_stmt* st = nullptr;
        std::optional<Value> out;
        if (sqlite3_prepare_v2(_db, "SELECT kind, value FROM settings WHERE key = ?1", -1, &st, nullptr) != SQLITE_OK) return out;
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) {
            const std::string kind = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            if (kind == "int") out = static_cast<long long>(sqlite3_column_int64(st, 1));
            else if (kind == "float") out = sqlite3_column_double(st, 1);
            else out = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        }
        // A statement left unfinalized would make sqlite3_close refuse to close the connection.
        sqlite3_finalize(st);
        return out;
    }
    // Returns -999 for a missing key and for one of another kind, so a check for 0 cannot pass
    // just because the key is absent.
    long long Int(const std::string& key) const {
        auto v = Get(key);
        return v && std::holds_alternative<long long>(*v) ? std::get<long long>(*v) : -999;
    }
    void Exec(const std::string& sql) const { sqlite3_exec(_db, sql.c_str(), nullptr, nullptr, nullptr); }

private:
    sqlite3* _db = nullptr;
};

std::string Args(const gr::test::TempDir& dir, const std::string& more = "--frames 300") {
    return "--headless --seed 7 --data-dir " + dir.Str() + " " + more;
}

// The keys a first run leaves, with their values (text keys compare as text).
struct Key {
    const char* key;
    // Variants compare their alternative before their value, so each entry needs the exact type:
    // 0LL for an int, 100.0 for a float, std::string for text.
    Value value;
};
const std::vector<Key>& NewGameKeys() {
    static const std::vector<Key> keys{
        {"Level", 0LL},          {"Stars", 0LL},          {"Moneys", 0LL},        {"Vegetables", 0LL},
        {"Version", 1003LL},     {"FinishCounter", 0LL},  {"IsFirstBooster", 1LL}, {"IsAlreadyRate", 0LL},
        {"IsUpgradedByRewarded", 0LL}, {"IsTrackOwn", 0LL}, {"IsPetOwned", 0LL},   {"IsShopVisited", 0LL},
        {"IsGDPRConfirmed", 0LL}, {"CurrentOutfit", std::string()}, {"CurrentPet", std::string()},
        {"CurrentPetEnergy", 100.0},
        // The character carries the default saw from its first frame; the save on quitting
        // stores it.
        {"CurrentItem", std::string("saw_default")}, {"StartCounter", 1LL}, {"FirstStartGame", 1LL},
    };
    return keys;
}

TEST(SaveAcrossRuns, FirstRunWritesANewGameAndTheSecondLoadsIt) {
    gr::test::TempDir dir;
    auto first = RunGame(Args(dir));
    ASSERT_EQ(first.exitCode, 0) << first.output;
    // 300 frames in 5.00 seconds is a step of 1/60 s. The summary counts levels from 1, while the
    // stored "Level" counts from 0.
    EXPECT_THAT(first.output, HasSubstr("summary: frames=300 seconds=5.00 level=1 stars=0 money=0 vegetables=0"));
    {
        // The inner scope closes this connection before the second run opens the same file.
        Store store(dir.Path());
        ASSERT_TRUE(store.Ok());
        for (const Key& k : NewGameKeys()) EXPECT_EQ(store.Get(k.key), std::optional<Value>(k.value)) << k.key;
        auto version = store.Get("AppVersion");
        ASSERT_TRUE(version && std::holds_alternative<std::string>(*version));
        EXPECT_FALSE(std::get<std::string>(*version).empty());
        // What a player would have earned by the end of a first session.
        store.Exec("UPDATE settings SET value = 12 WHERE key = 'Stars'");
        store.Exec("UPDATE settings SET value = 340 WHERE key = 'Moneys'");
        store.Exec("UPDATE settings SET value = 5 WHERE key = 'Vegetables'");
        store.Exec("UPDATE settings SET value = 6 WHERE key = 'Level'");
    }

    auto second = RunGame(Args(dir, "--frames 60"));
    ASSERT_EQ(second.exitCode, 0) << second.output;
    // The stored Level of 6 is shown as 7; the other three numbers appear as they were stored.
    EXPECT_THAT(second.output, HasSubstr("level=7 stars=12 money=340 vegetables=5"));
    Store store(dir.Path());
    EXPECT_EQ(store.Int("StartCounter"), 2);
    EXPECT_EQ(store.Int("Stars"), 12);
    EXPECT_EQ(store.Int("Moneys"), 340);
    EXPECT_EQ(store.Int("Level"), 6);
    EXPECT_EQ(store.Int("Version"), 1003);
}

TEST(SaveAcrossRuns, AnOlderFormatVersionStartsANewGame) {
    gr::test::TempDir dir;
    ASSERT_EQ(RunGame(Args(dir, "--frames 10")).exitCode, 0);
    {
        Store store(dir.Path());
        store.Exec("UPDATE settings SET value = 1002 WHERE key = 'Version'");
        // The 50 stars make the reset visible: had the old save been loaded, the summary would
        // show stars=50 instead of 0.
        store.Exec("UPDATE settings SET value = 50 WHERE key = 'Stars'");
    }
    auto run = RunGame(Args(dir, "--frames 10"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("level=1 stars=0 money=0 vegetables=0"));
    Store store(dir.Path());
    EXPECT_EQ(store.Int("Version"), 1003);
    EXPECT_EQ(store.Int("Stars"), 0);
    // The start count goes from 1 to 2 even though the progress was reset.
    EXPECT_EQ(store.Int("StartCounter"), 2);
}

// A run stopped from outside still saves: the stop delivers focus loss and pause (the game
// saves there) and flushes the store before the program ends.
class StopSignal : public gr::test::Fixture, public ::testing::WithParamInterface<int> {};

TEST_P(StopSignal, SavesBeforeTheProgramEnds) {
    gr::test::TempDir dir;
    // This short run creates the save, so the run that gets the signal loads a game instead of
    // starting a new one.
    ASSERT_EQ(RunGame(Args(dir, "--frames 10")).exitCode, 0);
    {
        // Keys that only the level manager's save on pause writes back in a loaded game.
        Store store(dir.Path());
        // "FirstStartGame" also serves as the start marker: while it is missing Int() gives -999,
        // and the wait below ends when it reads 1.
        store.Exec("DELETE FROM settings WHERE key IN ('IsShopVisited', 'CurrentPetEnergy', 'FirstStartGame')");
        ASSERT_FALSE(store.Get("IsShopVisited"));
    }

    const std::string out = (dir.Path() / "stdout.txt").string();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Output goes to a file, so the parent can poll without draining a pipe that might fill up
        // and block the game.
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        const std::string dataDir = dir.Str();
        // The frame count is far beyond what the waits below allow, so the signal is what should
        // end the run.
        execl(GRASSROAD_BINARY, GRASSROAD_BINARY, "--headless", "--seed", "7", "--data-dir", dataDir.c_str(), "--frames", "100000000",
              static_cast<char*>(nullptr));
        // Reached only if the exec fails. _exit skips the destructors and exit handlers copied
        // from the parent, so the child does not clean up the parent's state.
        _exit(127);
    }
    // The game is in its loop once its start-up has written "FirstStartGame" back and flushed.
    bool running = false;
    // Polls for at most 600 × 50 ms, about 30 seconds. The store is reopened each round, and a
    // read that fails counts as not started yet.
    for (int i = 0; i < 600 && !running; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Store store(dir.Path());
        running = store.Int("FirstStartGame") == 1;
    }
    int status = 0;
    if (!running) {
        // SIGKILL cannot be caught, so the blocking waitpid returns and the child is reaped before
        // FAIL leaves the test.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the game never reached its loop";
    }
    kill(pid, GetParam());
    bool ended = false;
    for (int i = 0; i < 600 && !ended; ++i) {
        // With WNOHANG, waitpid returns 0 while the child runs and its pid once it has ended,
        // filling status for the check below.
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the game did not stop on the signal";
    }
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    // A process that dies from the signal itself fails WIFEXITED; the game has to catch it and
    // exit with 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text.str();
    EXPECT_THAT(text.str(), HasSubstr("summary:"));

    Store store(dir.Path());
    // The key was deleted before this run, so a 0 here, not -999, shows that the stopped run wrote
    // it back.
    EXPECT_EQ(store.Int("IsShopVisited"), 0);
    EXPECT_EQ(store.Get("CurrentPetEnergy"), std::optional<Value>(100.0));
    EXPECT_EQ(store.Int("StartCounter"), 2);
}

INSTANTIATE_TEST_SUITE_P(Program, StopSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? std::string("SIGTERM") : std::string("SIGINT"); });

}  // namespace
