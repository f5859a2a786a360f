// The real program against the faults of a phone's life: killed right after a field was
// completed, a full disk, a read-only save, another copy on the same data folder.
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
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using gr::test::RunCommand;
using gr::test::RunProgram;

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// An integer key of the settings.db in `dir`, read past the program (-1 when missing).
long long StoredInt(const fs::path& dir, const std::string& key) {
    sqlite3* db = nullptr;
    long long out = -1;
    if (sqlite3_open_v2((dir / "settings.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1 AND kind = 'int'", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

bool HasDamagedCopy(const fs::path& dir) {
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".damaged-") != std::string::npos) return true;
    return false;
}

// The game, started in the background with its output on a pipe.
class Child {
public:
    explicit Child(const std::vector<std::string>& args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        _pid = fork();
        if (_pid == 0) {
            dup2(fds[1], 1);
            dup2(fds[1], 2);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> argv{const_cast<char*>(GRASSROAD_BINARY)};
            for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(GRASSROAD_BINARY, argv.data());
            _exit(127);
        }
        close(fds[1]);
        _out = fdopen(fds[0], "r");
    }
    ~Child() {
        if (_pid > 0 && !_reaped) {
            kill(_pid, SIGKILL);
            Wait();
        }
        if (_out) fclose(_out);
    }
    // The next line of output, or nothing once the program closed it.
    std::optional<std::string> Line() {
        std::array<char, 4096> buf;
        if (!_out || !std::fgets(buf.data(), buf.size(), _out)) return std::nullopt;
        _seen += buf.data();
        return std::string(buf.data());
    }
    void Kill(int signal) { kill(_pid, signal); }
    int Wait() {
        int status = 0;
        waitpid(_pid, &status, 0);
        _reaped = true;
        return status;
    }
    const std::string& Seen() const { return _seen; }

private:
    pid_t _pid = -1;
    FILE* _out = nullptr;
    bool _reaped = false;
    std::string _seen;
};

// A field the program has reported as completed is on disk at that moment: a kill -9 right after
// the line loses nothing.
TEST(SaveFaults, AKillRightAfterAFieldCompletedKeepsThatField) {
    gr::test::TempDir dir;
    // The longest frame time the program takes: the autopilot mows its first field in ~800 frames.
    Child game({"--headless", "--autoplay", "--seed", "1", "--fixed-dt", "0.1", "--fields", "40", "--data-dir", dir.Str()});
    const std::regex completed(R"(progress: field (\d+) completed .*\(stars (\d+), money (\d+),)");
    int field = 0;
    long long stars = -1;
    while (auto line = game.Line()) {
        std::smatch m;
        if (!std::regex_search(*line, m, completed)) continue;
        field = std::stoi(m[1]);
        stars = std::stoll(m[2]);
        if (field == 1) break;
    }
    game.Kill(SIGKILL);
    const int status = game.Wait();
    ASSERT_EQ(field, 1) << game.Seen();
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before the kill:\n" << game.Seen();
    // The game plays on between its line and the kill (on a busy machine this test may read the
    // line late), so the save may be further on than the line: the field is kept ("Level" is the
    // 0-based index of the field being mowed: after field 1 it is at least 1), and while the next
    // field is mowed stars only grow (nothing spends them below the bonus's 25). Money is only
    // checked to be stored: the autopilot may spend some on an upgrade in that time.
    const long long level = StoredInt(dir.Path(), "Level");
    const long long storedStars = StoredInt(dir.Path(), "Stars");
    EXPECT_GE(level, 1);
    if (level == 1) {
        EXPECT_GE(storedStars, stars);
    }
    EXPECT_GE(StoredInt(dir.Path(), "Moneys"), 0);  // -1 when the key is missing
    EXPECT_FALSE(HasDamagedCopy(dir.Path()));

    // The next start goes on from there.
    auto next = RunProgram("--headless --seed 1 --frames 10 --data-dir " + dir.Str());
    EXPECT_EQ(next.exitCode, 0) << next.output;
    EXPECT_THAT(next.output,
                HasSubstr("level=" + std::to_string(level + 1) + " stars=" + std::to_string(storedStars)));
}

// A save the program cannot write to is an error with the file left as it was: the player's
// progress is never sent aside as "damaged" because of the disk or the access rights.
TEST(SaveFaults, AReadOnlySaveOrFolderStopsTheRunAndKeepsTheFile) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the game as another user (root ignores file modes)";
    if (RunCommand("setpriv --version").exitCode != 0) GTEST_SKIP() << "setpriv is not installed";
    struct Case {
        const char* name;
        fs::perms folder, file;
        const char* says;
    };
    const Case cases[] = {
        {"read-only file", fs::perms::all, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, "read-only"},
        {"read-only folder", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec,
         fs::perms::all, "not writable"},
    };
    for (const Case& c : cases) {
        gr::test::TempDir root;
        fs::permissions(root.Path(), fs::perms::all);
        const fs::path dir = root.Path() / "data";
        ASSERT_EQ(RunProgram("--headless --seed 1 --frames 10 --data-dir " + dir.string()).exitCode, 0);
        const std::string before = ReadBytes(dir / "settings.db");
        fs::permissions(dir / "game.log", fs::perms::all);
        fs::permissions(dir / "settings.db", c.file);
        fs::permissions(dir, c.folder);

        auto r = RunCommand("setpriv --reuid=nobody --regid=nogroup --clear-groups " + std::string(GRASSROAD_BINARY) +
                            " --headless --seed 1 --frames 10 --data-dir " + dir.string());
        fs::permissions(dir, fs::perms::all);
        EXPECT_EQ(r.exitCode, 1) << c.name << "\n" << r.output;
        EXPECT_THAT(r.output, HasSubstr(c.says)) << c.name;
        EXPECT_THAT(r.output, HasSubstr(dir.string())) << c.name;
        EXPECT_THAT(r.output, ::testing::Not(HasSubstr("moved aside"))) << c.name;
        EXPECT_EQ(ReadBytes(dir / "settings.db"), before) << c.name;
        EXPECT_FALSE(HasDamagedCopy(dir)) << c.name;
    }
}

// A full disk, on a small file system of the test's own: at start-up the run stops and keeps the
// file; during play the failed save is reported, the run ends with 1 and "saved=0", and the
// last save that worked is still there.
TEST(SaveFaults, AFullDiskStopsTheRunOrFailsItWithoutLosingTheLastSave) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to mount a small private tmpfs";
    if (RunCommand("unshare -m true").exitCode != 0) GTEST_SKIP() << "no private mount namespace here (unshare -m)";
    gr::test::TempDir dir;
    const fs::path mnt = dir.Path() / "mnt", keep = dir.Path() / "keep", script = dir.Path() / "run.sh";
    fs::create_directories(mnt);
    fs::create_directories(keep);
    const std::string bin = GRASSROAD_BINARY;
    std::ofstream(script) << "set -u\n"
                          << "mount -t tmpfs -o size=512k tmpfs " << mnt << " || exit 90\n"
                          << "D=" << mnt << "/d; K=" << keep << "\n"
                          // Full before the start: the run stops at once and the file stays.
                          << bin << " --headless --seed 1 --frames 10 --data-dir $D > $K/first.txt 2>&1; echo first=$?\n"
                          << "cp $D/settings.db $K/before.db\n"
                          << "dd if=/dev/zero of=" << mnt << "/fill bs=4k 2>/dev/null\n"
                          << bin << " --headless --seed 1 --frames 10 --data-dir $D > $K/full.txt 2>&1; echo full=$?\n"
                          << "cmp -s $D/settings.db $K/before.db && echo unchanged\n"
                          << "ls $D | grep -q damaged && echo damaged\n"
                          << "rm " << mnt << "/fill\n"
                          // Full during play: the disk fills once start-up has saved.
                          << bin << " --headless --autoplay --seed 1 --fixed-dt 0.1 --fields 1 --data-dir $D > $K/play.txt 2>&1 &\n"
                          << "P=$!; n=0\n"
                          << "until [ -s $D/settings.db-wal ]; do sleep 0.01; n=$((n+1)); [ $n -gt 3000 ] && break; done\n"
                          << "dd if=/dev/zero of=" << mnt << "/fill bs=4k 2>/dev/null\n"
                          << "wait $P; echo play=$?\n"
                          << "rm " << mnt << "/fill\n"
                          << "cp $D/settings.db* $K/\n";
    auto r = RunCommand("unshare -m sh " + script.string());
    if (r.exitCode == 90 || r.output.find("first=") == std::string::npos) GTEST_SKIP() << "cannot mount a tmpfs here:\n" << r.output;
    EXPECT_THAT(r.output, HasSubstr("first=0"));
    EXPECT_THAT(r.output, HasSubstr("full=1"));
    EXPECT_THAT(r.output, HasSubstr("unchanged"));
    EXPECT_THAT(r.output, ::testing::Not(HasSubstr("damaged")));
    EXPECT_THAT(ReadBytes(keep / "full.txt"), HasSubstr("disk"));

    const std::string play = ReadBytes(keep / "play.txt");
    EXPECT_THAT(r.output, HasSubstr("play=1")) << play;
    EXPECT_THAT(play, HasSubstr("cannot save"));
    EXPECT_THAT(play, HasSubstr("saved=0"));
    EXPECT_THAT(play, HasSubstr("the progress could not be saved"));
    // Start-up's save, made before the disk filled, is there: the second start counted (the full one never opened the store).
    EXPECT_EQ(StoredInt(keep, "StartCounter"), 2) << play;
}

// SQL run on the settings.db of `dir`, past the program.
void Sql(const fs::path& dir, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "settings.db").c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    const std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << msg;
}

std::vector<fs::path> FilesNamed(const fs::path& dir, const std::string& part) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.find(part) != std::string::npos && name.find("-wal") == std::string::npos && name.find("-shm") == std::string::npos)
            out.push_back(e.path());
    }
    return out;
}

// Rows a person or another program wrote into a save with progress (level 7, 12 stars): what
// cannot be trusted is kept aside, what starts a new game over the progress keeps a copy first,
// and numbers out of range are held in range.
TEST(SaveFaults, UntrustedRowsNeverSilentlyWipeProgress) {
    struct Case {
        const char* name;
        std::string sql;
        const char* summary;     // in the next run's summary
        const char* keptAs;      // the kind of copy kept beside the save ("" for none)
        const char* said;        // in the run's output
    };
    const std::string loose =
        "CREATE TABLE loose(key TEXT PRIMARY KEY, kind TEXT, value); INSERT INTO loose SELECT * FROM settings; "
        "DROP TABLE settings; ALTER TABLE loose RENAME TO settings;";
    const Case cases[] = {
        {"Version of another kind", "UPDATE settings SET kind = 'string', value = '1003' WHERE key = 'Version'", "level=1 stars=0",
         ".replaced-", "kept a copy"},
        {"new game asked for", "", "level=1 stars=0", ".replaced-", "kept a copy"},
        {"NULL kind", loose + "UPDATE settings SET kind = NULL WHERE key = 'Level'", "level=1 stars=0", ".damaged-", "damaged"},
        {"unknown kind", loose + "UPDATE settings SET kind = 'number' WHERE key = 'Stars'", "level=1 stars=0", ".damaged-", "damaged"},
        {"text in an int", loose + "UPDATE settings SET value = 'lots' WHERE key = 'Moneys'", "level=1 stars=0", ".damaged-", "damaged"},
        {"negative Level", "UPDATE settings SET value = -5 WHERE key = 'Level'", "level=1 stars=12", "", "\"Level\" is -5"},
        {"Level at the top", "UPDATE settings SET value = 2147483647 WHERE key = 'Level'", "level=1000000001 stars=12", "",
         "\"Level\" is 2147483647"},
        {"negative Stars", "UPDATE settings SET value = -12 WHERE key = 'Stars'", "level=7 stars=0", "", "\"Stars\" is -12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gr::test::TempDir dir;
        ASSERT_EQ(RunProgram("--headless --seed 1 --frames 5 --data-dir " + dir.Str()).exitCode, 0);
        Sql(dir.Path(), "UPDATE settings SET value = 6 WHERE key = 'Level'; UPDATE settings SET value = 12 WHERE key = 'Stars'");
        if (!c.sql.empty()) Sql(dir.Path(), c.sql);
        const std::string before = ReadBytes(dir.Path() / "settings.db");

        auto r = RunProgram("--headless --seed 1 --frames 5 --data-dir " + dir.Str() + (c.sql.empty() ? " --new-game" : ""));
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_THAT(r.output, HasSubstr(c.summary));
        EXPECT_THAT(r.output, HasSubstr(c.said));
        EXPECT_GE(StoredInt(dir.Path(), "Level"), 0);
        EXPECT_LE(StoredInt(dir.Path(), "Level"), 1000000000);
        const auto replaced = FilesNamed(dir.Path(), ".replaced-"), damaged = FilesNamed(dir.Path(), ".damaged-");
        const std::string kept = c.keptAs;
        EXPECT_EQ(replaced.size(), kept == ".replaced-" ? 1u : 0u);
        EXPECT_EQ(damaged.size(), kept == ".damaged-" ? 1u : 0u);
        if (kept == ".damaged-" && damaged.size() == 1) {
            EXPECT_EQ(ReadBytes(damaged[0]), before);
        }
        if (kept == ".replaced-" && replaced.size() == 1) {
            fs::path copyDir = dir.Path() / "copy";
            fs::create_directories(copyDir);
            fs::copy_file(replaced[0], copyDir / "settings.db");
            EXPECT_EQ(StoredInt(copyDir, "Level"), 6);
            EXPECT_EQ(StoredInt(copyDir, "Stars"), 12);
        }
    }
}

// A second copy on the same data folder stops at once and touches nothing; the first plays on.
TEST(SaveFaults, ASecondCopyOnTheSameDataFolderIsRefused) {
    gr::test::TempDir dir;
    Child first({"--headless", "--seed", "1", "--frames", "100000000", "--data-dir", dir.Str()});
    auto line = first.Line();  // "seed: 1", printed once the folder is locked
    ASSERT_TRUE(line) << first.Seen();
    // The first copy's start-up save is on disk once the store holds its start.
    for (int i = 0; i < 600 && StoredInt(dir.Path(), "FirstStartGame") != 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string logBefore = ReadBytes(dir.Path() / "game.log");
    const long long starts = StoredInt(dir.Path(), "StartCounter");

    auto second = RunProgram("--headless --seed 1 --frames 10 --data-dir " + dir.Str());
    EXPECT_EQ(second.exitCode, 1) << second.output;
    EXPECT_THAT(second.output, HasSubstr("another grassroad is using " + dir.Str()));
    EXPECT_EQ(ReadBytes(dir.Path() / "game.log"), logBefore);
    EXPECT_EQ(StoredInt(dir.Path(), "StartCounter"), starts);

    first.Kill(SIGTERM);
    const int status = first.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << first.Seen();
    // Once the first has ended, the folder is free again.
    auto third = RunProgram("--headless --seed 1 --frames 5 --data-dir " + dir.Str());
    EXPECT_EQ(third.exitCode, 0) << third.output;
    EXPECT_EQ(StoredInt(dir.Path(), "StartCounter"), starts + 1);
}

}  // namespace
