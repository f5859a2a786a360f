/*
 * Exercises the settings store through its static interface against real SQLite files in a
 * temporary folder, and checks those files over direct connections that bypass the store. The
 * store is process-wide state, so a test opens it on a folder, changes values and then closes,
 * resets and opens it again to see what reached the disk; a reset without a close stands in for a
 * process that ended without saving. Broken databases must be moved aside and replaced by an empty
 * store, while a lock, an unwritable folder or a path that is not a usable file must give an error
 * with nothing renamed. Error-level log lines are collected for each test, so the number of
 * reports is checked along with the stored values.
 */
#include "engine/core/Log.h"
#include "engine/storage/StoredSettings.h"
#include "support/Fixture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <climits>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace gr {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes unchanged for exact comparisons. A file that cannot be opened reads
// as an empty string, not as a failure.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content, so an empty string leaves a zero-length file. The stream is flushed
// and closed on return, before the store opens the path.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs SQL on a database file directly, past the store.
void RawExec(const fs::path& p, const std::string& sql) {
    sqlite3* db = nullptr;
    // A fatal assertion in a helper returns from the helper only. A caller that must stop as well
    // has to check HasFatalFailure.
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // The message belongs to SQLite, so it is copied before being freed. The connection is closed
    // before the result is asserted, so a failing statement does not leave the file open or
    // locked.
    std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << msg;
}

// One column of a query run directly on the file.
std::vector<std::string> RawQuery(const fs::path& p, const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    // A failed open and a failed prepare both give an empty list, so a comparison with expected
    // rows fails instead of crashing.
    if (sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return rows;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The text is fetched before its length because sqlite3_column_text may convert the
            // value, and sqlite3_column_bytes then gives the converted size. An integer 1 comes
            // back as "1", a NULL as "", and zero bytes inside a text are kept.
            auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            rows.emplace_back(t ? std::string(t, sqlite3_column_bytes(st, 0)) : "");
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// Lists the databases the store has moved aside. Their -wal and -shm companions are skipped so
// that the count is one per database, and the result is sorted because directory order is
// unspecified.
std::vector<fs::path> DamagedCopies(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir)) {
        auto name = e.path().filename().string();
        if (name.rfind("settings.db.damaged-", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

class StoredSettingsTest : public test::Fixture {
protected:
    void SetUp() override {
        Fixture::SetUp();
        // Only errors are kept, so an empty list does not rule out warnings. The line is a view
        // and is copied into a string here.
        Log::SetObserver([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error) errors.emplace_back(line);
        });
    }
    // Closes (saving), forgets everything in memory, and opens the same folder again.
    void Reopen() {
        // The reset matters: values stay readable in memory after Close, so without it a
        // persistence check could pass without the file ever being read.
        StoredSettings::Close();
        StoredSettings::ResetForTesting();
        ASSERT_TRUE(StoredSettings::Open(dir.Str()));
    }
    fs::path DbPath() const { return dir.Path() / "settings.db"; }

    test::TempDir dir;
    std::vector<std::string> errors;
};

TEST_F(StoredSettingsTest, ValuesOfEveryKindSurviveCloseAndOpen) {
    ASSERT_TRUE(StoredSettings::Open(dir.Str()));
    EXPECT_TRUE(StoredSettings::IsOpen());
    EXPECT_EQ(StoredSettings::Path(), DbPath().string());
    // The explicit length keeps the zero byte; built from the literal alone, the string would end
    // after "a".
    const std::string withNul("a\0b", 3);
    StoredSettings::SetInt("min", INT_MIN);
    StoredSettings::SetInt("max", INT_MAX);
    StoredSettings::SetInt("zero", 0);
    StoredSettings::SetFloat("third", 1.0f / 3.0f);
    StoredSettings::SetFloat("tiny", -1.0e-30f);
    StoredSettings::SetString("empty", "");
    StoredSettings::SetString("utf8", "Ünïcödé ✓");
    StoredSettings::SetString("nul", withNul);
    Reopen();
    EXPECT_EQ(StoredSettings::GetInt("min"), INT_MIN);
    EXPECT_EQ(StoredSettings::GetInt("max"), INT_MAX);
    // The default of 7 differs from the stored 0, so a lost zero cannot pass for a stored one.
    EXPECT_EQ(StoredSettings::GetInt("zero", 7), 0);
    // Exact comparison is intended. One third has no finite decimal or binary form, so any
    // rounding on the way through the file would show here.
    EXPECT_EQ(StoredSettings::GetFloat("third"), 1.0f / 3.0f);
    EXPECT_EQ(StoredSettings::GetFloat("tiny"), -1.0e-30f);
    EXPECT_EQ(StoredSettings::GetString("empty", "d"), "");
    EXPECT_EQ(StoredSettings::GetString("utf8"), "Ünïcödé ✓");
    EXPECT_EQ(StoredSettings::GetString("nul"), withNul);
    EXPECT_EQ(StoredSettings::GetInt("missing", 42), 42);
    StoredSettings::Close();
    EXPECT_FALSE(StoredSettings::IsOpen());
    EXPECT_EQ(StoredSettings::Path(), "");
    EXPECT_EQ(StoredSettings::GetInt("max"), INT_MAX) << "values stay readable in memory after Close";
    EXPECT_TRUE(errors.empty());
}

TEST_F(StoredSettingsTest, ReadingAnotherKindGivesTheDefaultAndSettingChangesTheKind) {
    ASSERT_TRUE(StoredSettings::Open(dir.Str()));
    StoredSettings::SetInt("i", 5);
    StoredSettings::SetFloat("f", 2.5f);
    StoredSettings::SetString("s", "7");
    StoredSettings::SetInt("changes", 1);
    StoredSettings::SetString("changes", "now a string");
    // The first pass reads the values just set and ends with Reopen, so the second pass reads what
    // came back from the file. The defaults -1 and "d" differ from every stored value, and the
    // string "7" must not be parsed into an int.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "in memory" : "after reopening");
        EXPECT_EQ(StoredSettings::GetFloat("i", -1.0f), -1.0f);
        EXPECT_EQ(StoredSettings::GetString("i", "d"), "d");
        EXPECT_EQ(StoredSettings::GetInt("f", -1), -1);
        EXPECT_EQ(StoredSettings::GetString("f", "d"), "d");
        EXPECT_EQ(StoredSettings::GetInt("s", -1), -1);
        EXPECT_EQ(StoredSettings::GetFloat("s", -1.0f), -1.0f);
        EXPECT_EQ(StoredSettings::GetInt("changes", -1), -1);
        EXPECT_EQ(StoredSettings::GetString("changes"), "now a string");
        EXPECT_TRUE(StoredSettings::HasKey("changes"));
        Reopen();
    }
    // A single row means the new kind replaced the old one instead of being added beside it.
    EXPECT_EQ(RawQuery(DbPath(), "SELECT kind FROM settings WHERE key = 'changes'"), std::vector<std::string>{"string"});
}

TEST_F(StoredSettingsTest, DeletionsArePersisted) {
    ASSERT_TRUE(StoredSettings::Open(dir.Str()));
    StoredSettings::SetInt("a", 1);
    StoredSettings::SetInt("b", 2);
    // Saving first puts "a" into the file, so the later deletion has to remove an existing row and
    // not just a pending change.
    StoredSettings::Save();
    StoredSettings::DeleteKey("a");
    StoredSettings::DeleteKey("never there");
    EXPECT_FALSE(StoredSettings::HasKey("a"));
    Reopen();
    EXPECT_FALSE(StoredSettings::HasKey("a"));
    EXPECT_EQ(StoredSettings::GetInt("b"), 2);

    // Set then deleted before any Save leaves nothing behind.
    StoredSettings::SetInt("brief", 3);
    StoredSettings::DeleteKey("brief");
    // Wipes "b", which is already in the file, while "after" is set afterwards and must survive.
    // The order of DeleteAll and later sets therefore has to be kept through to the save.
    StoredSettings::DeleteAll();
    StoredSettings::SetInt("after", 4);
    Reopen();
    EXPECT_FALSE(StoredSettings::HasKey("b"));
    EXPECT_FALSE(StoredSettings::HasKey("brief"));
    EXPECT_EQ(StoredSettings::GetInt("after"), 4);
    EXPECT_EQ(RawQuery(DbPath(), "SELECT key FROM settings"), std::vector<std::string>{"after"});
}

TEST_F(StoredSettingsTest, SetWritesNothingUntilSave) {
    ASSERT_TRUE(StoredSettings::Open(dir.Str()));
    StoredSettings::SetInt("level", 1);
    StoredSettings::Save();
    StoredSettings::SetInt("level", 2);
    StoredSettings::SetInt("fresh", 9);
    EXPECT_EQ(StoredSettings::GetInt("level"), 2);
    // The file still has one row with the old value, although memory already holds level 2 and the
    // new key.
    EXPECT_EQ(RawQuery(DbPath(), "SELECT value FROM settings ORDER BY key"), std::vector<std::string>{"1"});
    // A process that dies now keeps the last Save only.
    StoredSettings::ResetForTesting();
    ASSERT_TRUE(StoredSettings::Open(dir.Str()));
    EXPECT_EQ(StoredSettings::GetInt("level"), 1);
    EXPECT_FALSE(StoredSettings::HasKey("fresh"));
}

TEST_F(StoredSettingsTest, WorksInMemoryUntilOpenAndKeepsThoseChanges) {
    {
        // Prepares a file with three keys and then forgets it, so the changes below are made with
        // no file open.
        ASSERT_TRUE(StoredSettings::Open(dir.Str()));
        StoredSettings::SetInt("fromFile", 1);
        StoredSettings::SetInt("overridden", 1);
        StoredSettings::SetInt("deletedBeforeOpen", 1);
        StoredSettings::Close();
        StoredSettings::ResetForTesting();
    }
    EXPECT_FALSE(StoredSettings::IsOpen());
    StoredSettings::SetInt("overridden", 2);
    StoredSettings::SetInt("deletedBeforeOpen", 5);
    // Leaves no value in memory, yet the file still has a row for this key. The deletion itself
    // must be remembered so that Open does not bring the row back.
    StoredSettings::DeleteKey("deletedBeforeOpen");
    StoredSettings::SetString("memoryOnly", "m");
    StoredSettings::Save();  // nothing to write to yet
    EXPECT_EQ(StoredSettings::GetString("memoryOnly"), "m");
    EXPECT_FALSE(fs::exists(DbPath()) && ReadBytes(DbPath()).find("memoryOnly") != std::string::npos);

    // Open merges: untouched keys come from the file, while values set and keys deleted beforehand
    // win over it. The Reopen further down shows that the merged state is also saved.
    ASSERT_TRUE(StoredSettings::Open(dir.Str()));
    EXPECT_EQ(StoredSettings::GetInt("fromFile"), 1);
    EXPECT_EQ(StoredSettings::GetInt("overridden"), 2);
    EXPECT_FALSE(StoredSettings::HasKey("deletedBeforeOpen"));
    EXPECT_EQ(StoredSettings::GetString("memoryOnly"), "m");
    Reopen();
    EXPECT_EQ(StoredSettings::GetInt("overridden"), 2);
    EXPECT_FALSE(StoredSettings::HasKey("deletedBeforeOpen"));
    EXPECT_EQ(StoredSettings::GetString("memoryOnly"), "m");
}

TEST_F(StoredSettingsTest, KeysThatLookLikeSqlStayPlainKeys) {
    const std::vector<std::string> keys{
        "it's", "\"quoted\"", "'; DROP TABLE settings; --", "a' OR '1'='1", "%", "_", "?1", "key with spaces", "", "settings",
    };
    ASSERT_TRUE(StoredSettings::Open(dir.Str()));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        StoredSettings::SetInt(keys[i], static_cast<int>(i) + 100);
        // A second entry per key stores the key text as a value too, so quoting is tested on both
        // sides. Ten keys give twenty rows.
        StoredSettings::SetString(keys[i] + "#s", keys[i]);
    }
    Reopen();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_EQ(StoredSettings::GetInt(keys[i]), static_cast<int>(i) + 100);
        EXPECT_EQ(StoredSettings::GetString(keys[i] + "#s"), keys[i]);
    }
    // "%" and "_" are LIKE wildcards. A deletion by pattern would take other rows with it, whereas
    // an exact match leaves "_" in place and 20 - 1 = 19 rows.
    StoredSettings::DeleteKey("%");
    Reopen();
    EXPECT_FALSE(StoredSettings::HasKey("%"));
    EXPECT_TRUE(StoredSettings::HasKey("_"));
    EXPECT_EQ(RawQuery(DbPath(), "SELECT count(*) FROM settings"), std::vector<std::string>{std::to_string(2 * keys.size() - 1)});
}

// A child process saves consistent generations of values as fast as it can and is killed at a
// random moment; the parent then finds every value of one whole generation, at least the last
// one the child reported as saved.
TEST_F(StoredSettingsTest, ProcessKilledDuringSavesLeavesTheLastSave) {
    constexpr int kKeys = 40;
    // Derives the text from the generation number so the parent can recompute it. For n = 38 it is
    // 50 times 'm' (38 % 37 = 1, 38 % 26 = 12), and for n = 37 it is empty. The changing length
    // makes the amount written differ between saves.
    auto text = [](int n) { return std::string(static_cast<std::size_t>(n % 37) * 50, static_cast<char>('a' + n % 26)); };
    // The fixed seed repeats the chosen counts and delays, but the exact moment of the kill still
    // depends on scheduling.
    std::mt19937 rng(20261223);
    int lastReported = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The store must not be open here, because an SQLite connection may not be carried across
        // a fork. The reset at the end of each round takes care of that.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            // _exit leaves without running the exit handlers or flushing the buffers inherited
            // from the test process. Any such exit is caught by the WIFSIGNALED check in the
            // parent.
            if (!StoredSettings::Open(dir.Str())) _exit(2);
            // Continues from the generation found in the file and runs until killed. The float is
            // set in odd generations and deleted in even ones, so a generation covers deletions as
            // well as writes.
            for (int n = StoredSettings::GetInt("n") + 1;; ++n) {
                for (int k = 0; k < kKeys; ++k) StoredSettings::SetInt("k" + std::to_string(k), n);
                StoredSettings::SetString("text", text(n));
                if (n % 2)
                    StoredSettings::SetFloat("odd", static_cast<float>(n));
                else
                    StoredSettings::DeleteKey("odd");
                StoredSettings::SetInt("n", n);
                StoredSettings::Save();
                // Reported only after Save returns, so each number the parent reads stands for a
                // finished save.
                if (write(fds[1], &n, sizeof n) != sizeof n) _exit(3);
            }
        }
        // The parent has to drop its own write end; otherwise the pipe would never reach end of
        // file after the child's death and the draining loop would block forever.
        close(fds[1]);
        // Waits for 2 to 26 reports, then up to 3999 microseconds more, so the kill can land at
        // different points of a save.
        const int want = 2 + static_cast<int>(rng() % 25);
        int n = 0;
        for (int seen = 0; seen < want && read(fds[0], &n, sizeof n) == sizeof n; ++seen) lastReported = n;
        usleep(rng() % 4000);
        kill(pid, SIGKILL);
        int status = 0;
        // Once the child is gone no report can be added, so the loop that follows drains the ones
        // sent after the counted reads and finds the true last one.
        waitpid(pid, &status, 0);
        while (read(fds[0], &n, sizeof n) == sizeof n) lastReported = n;
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with status " << status;

        ASSERT_TRUE(StoredSettings::Open(dir.Str()));
        const int got = StoredSettings::GetInt("n");
        // The child can die between saving and reporting. If 17 was the last report, the file may
        // hold 17 or 18; 16 would be a lost save.
        EXPECT_TRUE(got == lastReported || got == lastReported + 1) << got << " after the child reported " << lastReported;
        // Every key must carry the same generation; a mixture would mean that a save was applied
        // in part.
        for (int k = 0; k < kKeys; ++k) EXPECT_EQ(StoredSettings::GetInt("k" + std::to_string(k)), got) << "key k" << k;
        EXPECT_EQ(StoredSettings::GetString("text"), text(got));
        EXPECT_EQ(StoredSettings::HasKey("odd"), got % 2 == 1);
        EXPECT_TRUE(errors.empty()) << errors.front();
        // The next child starts from this generation, which may be one more than was reported.
        lastReported = got;
        StoredSettings::ResetForTesting();
    }
    EXPECT_TRUE(DamagedCopies(dir.Path()).empty());
}

// Writes a sound settings database holding `rows` keys, with its log folded in.
void MakeSettingsDb(const fs::path& p, int rows) {
    // Rollback-journal mode keeps all content in the main file, so cutting or overwriting that one
    // file is enough to damage the database.
    std::string sql =
        "PRAGMA journal_mode=DELETE;"
        "CREATE TABLE settings(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float','string')), value NOT NULL);"
        "BEGIN;";
    for (int i = 0; i < rows; ++i)
        sql += "INSERT INTO settings VALUES('key" + std::to_string(i) + "', 'string', '" + std::string(200, 'x') + "');";
    sql += "COMMIT;";
    RawExec(p, sql);
}

// A settings table without the CHECK and NOT NULL constraints, holding one good row and `row`.
void LooseTable(const fs::path& p, const std::string& row) {
    // SQLite lets a TEXT PRIMARY KEY hold NULL in an ordinary table, which makes the NULL key case
    // possible. The good row shows that one bad row condemns the whole file: key0 must be gone
    // afterwards too.
    RawExec(p, "CREATE TABLE settings(key TEXT PRIMARY KEY, kind TEXT, value);"
               "INSERT INTO settings VALUES('key0', 'int', 1);"
               "INSERT INTO settings VALUES" + row + ";");
}

// One way to produce a bad settings.db. The plain function pointer works because the lambdas below
// capture nothing.
struct DamageCase {
    const char* name;
    void (*make)(const fs::path& db);
};
// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

const DamageCase kDamage[] = {
    {"garbage bytes", [](const fs::path& p) { WriteBytes(p, "this is not a database at all, just some bytes\n" + std::string(5000, '\x7f')); }},
    {"truncated file",
     [](const fs::path& p) {
         MakeSettingsDb(p, 300);
         auto bytes = ReadBytes(p);
         // Makes sure the file spans many pages, so the cut below keeps a complete header but
         // loses table content. The extra 123 bytes end the file inside a page: 81920 bytes, for
         // instance, would become 41083.
         ASSERT_GT(bytes.size(), 20000u);
         WriteBytes(p, bytes.substr(0, bytes.size() / 2 + 123));
     }},
    {"truncated header", [](const fs::path& p) { MakeSettingsDb(p, 3); WriteBytes(p, ReadBytes(p).substr(0, 60)); }},
    {"failing integrity check",
     [](const fs::path& p) {
         // An index whose declared column no longer matches its contents.
         MakeSettingsDb(p, 50);
         // writable_schema allows the stored index definition to be edited directly. The table
         // rows stay intact, so the fault shows only when the index is compared with the table.
         RawExec(p,
                 "CREATE INDEX byKind ON settings(kind);"
                 "PRAGMA writable_schema=ON;"
                 "UPDATE sqlite_master SET sql = 'CREATE INDEX byKind ON settings(value)' WHERE name = 'byKind';");
     }},
    {"wrong schema", [](const fs::path& p) { RawExec(p, "CREATE TABLE settings(key TEXT PRIMARY KEY, value); INSERT INTO settings VALUES('a', 1);"); }},
    {"another program's database", [](const fs::path& p) { RawExec(p, "CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('keep me');"); }},
    // Rows that break the table's contract, in a table written without its constraints.
    {"unknown kind", [](const fs::path& p) { LooseTable(p, "('Level', 'number', 5)"); }},
    {"NULL kind", [](const fs::path& p) { LooseTable(p, "('Level', NULL, 5)"); }},
    {"NULL value", [](const fs::path& p) { LooseTable(p, "('Level', 'int', NULL)"); }},
    {"NULL key", [](const fs::path& p) { LooseTable(p, "(NULL, 'int', 5)"); }},
    {"int that is text", [](const fs::path& p) { LooseTable(p, "('Level', 'int', 'five')"); }},
    {"int that is a fraction", [](const fs::path& p) { LooseTable(p, "('Level', 'int', 2.5)"); }},
    {"float that is text", [](const fs::path& p) { LooseTable(p, "('CurrentPetEnergy', 'float', 'full')"); }},
    {"string that is a blob", [](const fs::path& p) { LooseTable(p, "('AppVersion', 'string', x'00ff')"); }},
};

// Adds the case parameter to the shared fixture, so the plain tests run once and the parameterised
// one runs for each entry of kDamage.
class DamagedSettingsTest : public StoredSettingsTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedSettingsTest, IsMovedAsideAndTheStoreStartsEmpty) {
    GetParam().make(DbPath());
    // Stops if building the case failed, since a fatal assertion inside make ends only make.
    ASSERT_FALSE(HasFatalFailure());
    // Taken before Open, which moves the file away. The comparison further down also shows that
    // Open wrote nothing into the damaged file first.
    const std::string original = ReadBytes(DbPath());

    ASSERT_TRUE(StoredSettings::Open(dir.Str()));
    EXPECT_TRUE(StoredSettings::IsOpen());
    // "key0" and "a" are keys that some of the case files really contain, so finding either would
    // mean that rows were salvaged.
    EXPECT_FALSE(StoredSettings::HasKey("key0"));
    EXPECT_FALSE(StoredSettings::HasKey("a"));
    auto copies = DamagedCopies(dir.Path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadBytes(copies[0]), original) << "the old file must be kept byte for byte";
    EXPECT_TRUE(std::regex_match(copies[0].filename().string(), std::regex(R"(settings\.db\.damaged-\d{8}T\d{6}Z)")))
        << copies[0];
    // One error line has to name both the original path and the copy, so a reader of the log can
    // find the old data.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(DbPath().string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(copies[0].string()), std::string::npos) << errors[0];

    // The new store is a working one, and the report is not repeated.
    StoredSettings::SetInt("fresh", 1);
    Reopen();
    EXPECT_EQ(StoredSettings::GetInt("fresh"), 1);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(DamagedCopies(dir.Path()).size(), 1u);
    EXPECT_EQ(ReadBytes(copies[0]), original);
}

// Test names may hold only letters, digits and underscores, so "another program's database"
// becomes "another_program_s_database". Names in kDamage must stay distinct after this
// replacement. The cast is needed because isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedSettingsTest, ::testing::ValuesIn(kDamage), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

TEST_F(StoredSettingsTest, ASecondDamagedFileGetsItsOwnName) {
    WriteBytes(DbPath(), "first damaged file");
    ASSERT_TRUE(StoredSettings::Open(dir.Str()));
    StoredSettings::ResetForTesting();
    WriteBytes(DbPath(), "second damaged file");
    ASSERT_TRUE(StoredSettings::Open(dir.Str()));
    // Both files can be moved aside within the same second, so the timestamp alone cannot keep the
    // names apart. The contents are compared as a set because it does not matter which copy sorts
    // first.
    auto copies = DamagedCopies(dir.Path());
    ASSERT_EQ(copies.size(), 2u);
    std::set<std::string> contents{ReadBytes(copies[0]), ReadBytes(copies[1])};
    EXPECT_EQ(contents, (std::set<std::string>{"first damaged file", "second damaged file"}));
    EXPECT_EQ(errors.size(), 2u);
}

// SQLite treats a zero-length file as a valid empty database, so there is nothing to preserve or
// report.
TEST_F(StoredSettingsTest, AnEmptyFileIsAFreshStoreNotADamagedOne) {
    WriteBytes(DbPath(), "");
    ASSERT_TRUE(StoredSettings::Open(dir.Str()));
    StoredSettings::SetInt("x", 1);
    Reopen();
    EXPECT_EQ(StoredSettings::GetInt("x"), 1);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(DamagedCopies(dir.Path()).empty());
}

TEST_F(StoredSettingsTest, AFileLockedByAnotherProgramIsLeftAlone) {
    ASSERT_TRUE(StoredSettings::Open(dir.Str()));
    StoredSettings::SetInt("mine", 1);
    StoredSettings::Close();
    StoredSettings::ResetForTesting();
    const std::string before = ReadBytes(DbPath());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
    // Holds the file exclusively, so the store's Open runs into a busy database instead of a
    // broken one.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);

    auto r = StoredSettings::Open(dir.Str());
    EXPECT_FALSE(r);
    EXPECT_FALSE(StoredSettings::IsOpen());
    EXPECT_TRUE(DamagedCopies(dir.Path()).empty());
    sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    // In exclusive locking mode COMMIT alone does not give up the lock; closing the connection
    // does.
    sqlite3_close(other);
    // Read only after the other connection is closed. On POSIX systems, closing any descriptor of
    // a file drops the process's locks on it, so reading it earlier could have released the lock
    // under test.
    EXPECT_EQ(ReadBytes(DbPath()), before);
    ASSERT_TRUE(StoredSettings::Open(dir.Str()));
    EXPECT_EQ(StoredSettings::GetInt("mine"), 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(StoredSettingsTest, AFolderThatCannotHoldADatabaseIsAnError) {
    WriteBytes(dir.Path() / "plainfile", "x");
    auto r = StoredSettings::Open((dir.Path() / "plainfile").string());
    ASSERT_FALSE(r);
    EXPECT_NE(r.Message().find("plainfile"), std::string::npos) << r.Message();
    EXPECT_FALSE(StoredSettings::IsOpen());
    // A failed Open leaves the store usable in memory.
    StoredSettings::SetInt("still", 1);
    EXPECT_EQ(StoredSettings::GetInt("still"), 1);
}

TEST_F(StoredSettingsTest, AnOpenFailureThatIsNotDamageLeavesTheFileWhereItIs) {
    // A settings.db SQLite cannot open as a file (here a folder in its place) is an error of the
    // system around the store, not a damaged save: nothing is renamed.
    fs::create_directories(DbPath() / "inside");
    auto r = StoredSettings::Open(dir.Str());
    ASSERT_FALSE(r);
    EXPECT_NE(r.Message().find(DbPath().string()), std::string::npos) << r.Message();
    EXPECT_FALSE(StoredSettings::IsOpen());
    EXPECT_TRUE(fs::is_directory(DbPath() / "inside"));
    EXPECT_TRUE(DamagedCopies(dir.Path()).empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(StoredSettingsTest, AFolderThatCannotBeWrittenIsAnErrorNotDamage) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder; the program test covers this as another user";
    ASSERT_TRUE(StoredSettings::Open(dir.Str()));
    StoredSettings::SetInt("Level", 4);
    StoredSettings::Close();
    StoredSettings::ResetForTesting();
    const std::string before = ReadBytes(DbPath());
    // The database file itself stays writable, but new files can no longer be created beside it
    // and it cannot be renamed.
    fs::permissions(dir.Path(), fs::perms::owner_write, fs::perm_options::remove);
    auto r = StoredSettings::Open(dir.Str());
    // Restored before the first assertion, because a fatal failure would otherwise return with the
    // folder still read-only and its contents could not be removed.
    fs::permissions(dir.Path(), fs::perms::owner_write, fs::perm_options::add);
    ASSERT_FALSE(r);
    EXPECT_NE(r.Message().find("not writable"), std::string::npos) << r.Message();
    EXPECT_EQ(r.Message().find("moved aside"), std::string::npos) << r.Message();
    EXPECT_EQ(ReadBytes(DbPath()), before);
    EXPECT_TRUE(DamagedCopies(dir.Path()).empty());
}

// A write that fails (a full disk, an I/O error) keeps the file as the last good save and the
// changes in memory; it is reported once, and the next save that works writes everything.
TEST_F(StoredSettingsTest, AFailedSaveKeepsTheLastSaveAndTheChangesAndIsReportedOnce) {
    ASSERT_TRUE(StoredSettings::Open(dir.Str()));
    StoredSettings::SetInt("Level", 1);
    ASSERT_TRUE(StoredSettings::Save());
    EXPECT_TRUE(StoredSettings::SaveError().empty());

    // The injected failure stays in force until it is set back to 0, so both saves below fail, yet
    // only one error line may appear.
    StoredSettings::InjectWriteFailureForTesting(SQLITE_FULL);
    StoredSettings::SetInt("Level", 2);
    StoredSettings::SetString("CurrentItem", "saw_default");
    EXPECT_FALSE(StoredSettings::Save());
    EXPECT_NE(StoredSettings::SaveError().find("full"), std::string::npos) << StoredSettings::SaveError();
    StoredSettings::SetInt("Level", 3);
    EXPECT_FALSE(StoredSettings::Save());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(DbPath().string()), std::string::npos) << errors[0];
    // The file still has the value of the last good save while memory has moved on to 3.
    EXPECT_EQ(RawQuery(DbPath(), "SELECT value FROM settings WHERE key = 'Level'"), std::vector<std::string>{"1"});
    EXPECT_EQ(StoredSettings::GetInt("Level"), 3);

    StoredSettings::InjectWriteFailureForTesting(0);
    // CurrentItem was set before the first failure and not touched since, so its arrival in the
    // file shows that failed saves keep their pending changes.
    EXPECT_TRUE(StoredSettings::Save());
    EXPECT_TRUE(StoredSettings::SaveError().empty());
    EXPECT_EQ(RawQuery(DbPath(), "SELECT value FROM settings WHERE key = 'Level'"), std::vector<std::string>{"3"});
    EXPECT_EQ(RawQuery(DbPath(), "SELECT value FROM settings WHERE key = 'CurrentItem'"), std::vector<std::string>{"saw_default"});

    // The last save of a run says whether it reached the disk.
    StoredSettings::InjectWriteFailureForTesting(SQLITE_IOERR);
    StoredSettings::SetInt("Level", 4);
    EXPECT_FALSE(StoredSettings::Close());
    EXPECT_FALSE(StoredSettings::SaveError().empty());
    // The working save in between ended the earlier failure, so this new one is reported again and
    // brings the total to two.
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_TRUE(DamagedCopies(dir.Path()).empty());
}

TEST_F(StoredSettingsTest, KeepCopyWritesWhatTheFileHoldsUnderItsOwnName) {
    ASSERT_TRUE(StoredSettings::Open(dir.Str()));
    StoredSettings::SetInt("Level", 9);
    ASSERT_TRUE(StoredSettings::Save());
    StoredSettings::SetInt("Level", 0);  // not saved: the copy holds the file's 9
    auto first = StoredSettings::KeepCopy("replaced");
    auto second = StoredSettings::KeepCopy("replaced");
    ASSERT_TRUE(first) << first.Message();
    ASSERT_TRUE(second) << second.Message();
    // Two copies with the same label may be made within one second and still need different names.
    // Only the first is checked against the plain timestamp pattern below.
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(std::regex_match(fs::path(*first).filename().string(), std::regex(R"(settings\.db\.replaced-\d{8}T\d{6}Z)"))) << *first;
    EXPECT_EQ(RawQuery(*first, "SELECT value FROM settings WHERE key = 'Level'"), std::vector<std::string>{"9"});
    // Making a copy neither saves the pending 0 nor reloads the 9 from the file.
    EXPECT_EQ(StoredSettings::GetInt("Level"), 0);
}

}  // namespace
}  // namespace gr
