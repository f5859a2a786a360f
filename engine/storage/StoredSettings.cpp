#include "engine/storage/StoredSettings.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include <unistd.h>

namespace gr {
namespace {

namespace fs = std::filesystem;

using Value = std::variant<int, float, std::string>;

struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// The table every settings.db holds. The kind column keeps a value's kind apart from SQLite's
// loose column affinity, so an int never reads back as a float.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings("
    "key TEXT PRIMARY KEY, "
    "kind TEXT NOT NULL CHECK (kind IN ('int','float','string')), "
    "value NOT NULL)";
constexpr const char* kUpsert =
    "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM settings WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM settings";

struct Store {
    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values;
    // Keys set or deleted since they were last written to a database; a dirty key missing from
    // `values` is a deletion.
    std::unordered_set<std::string, KeyHash, std::equal_to<>> dirty;
    // DeleteAll since the last Save: the table is emptied before the dirty keys are written.
    bool clearAll = false;
    // Why the last Save failed ("" after a Save that wrote everything).
    std::string saveError;
    int injectedFailure = 0;  // tests: the SQLite result every write then fails with

    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    std::string path;
};

Store& S() {
    static Store s;
    return s;
}

void MarkDirty(std::string_view key) {
    auto& s = S();
    if (s.dirty.find(key) == s.dirty.end()) s.dirty.emplace(key);
}

void CloseDb(Store& s) {
    sqlite3_finalize(s.upsert);
    sqlite3_finalize(s.remove);
    sqlite3_finalize(s.removeAll);
    s.upsert = s.remove = s.removeAll = nullptr;
    if (s.db) sqlite3_close(s.db);
    s.db = nullptr;
    s.path.clear();
    s.clearAll = false;
    s.saveError.clear();
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

std::string Text(sqlite3_stmt* st, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

// Why a database could not be used: `damaged` when the file itself is broken (SQLite finds it
// corrupt or not a database, or its table is not ours or breaks the table's contract), else an
// error of the system around it (a full disk, an I/O error, a read-only file or folder, a missing
// permission, another process holding it), which leaves the file as it is.
struct Problem {
    bool damaged = false;
    std::string why;
};

bool IsDamageCode(int rc) {
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

// What went wrong on `db`, in words a player can act on, and whether it means the file is broken.
Problem Failure(sqlite3* db, int rc) {
    Problem p{IsDamageCode(rc), db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
    if (p.damaged) return p;
    const int sys = db ? sqlite3_system_errno(db) : 0;
    switch (rc & 0xff) {
        case SQLITE_FULL: p.why += " (the disk is full)"; break;
        case SQLITE_READONLY: p.why += " (the file or its folder is read-only)"; break;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: p.why += " (another program holds it)"; break;
        default:
            if (sys != 0) p.why += std::string(" (") + std::strerror(sys) + ")";
            break;
    }
    return p;
}

Problem Damaged(std::string why) { return {true, std::move(why)}; }

// Runs a one-column query and returns its rows, or why it failed.
std::variant<std::vector<std::string>, Problem> Rows(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr); rc != SQLITE_OK) {
        Problem p = Failure(db, sqlite3_extended_errcode(db));
        sqlite3_finalize(st);
        return p;
    }
    std::vector<std::string> rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) rows.push_back(Text(st, 0));
    std::optional<Problem> p;
    if (rc != SQLITE_DONE) p = Failure(db, sqlite3_extended_errcode(db));
    sqlite3_finalize(st);
    if (p) return *p;
    return rows;
}

// Checks that `db` is a sound settings database and reads its values. Reads only: a damaged
// file is left exactly as it was. Returns why the file cannot be used, or nothing.
std::optional<Problem> ReadSettings(sqlite3* db, std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>& out) {
    auto check = Rows(db, "PRAGMA integrity_check");
    if (auto* e = std::get_if<Problem>(&check)) return *e;
    auto& lines = std::get<0>(check);
    if (lines.empty() || lines[0] != "ok") return Damaged("integrity check failed: " + (lines.empty() ? std::string("no answer") : lines[0]));

    auto tables = Rows(db, "SELECT name FROM sqlite_master WHERE type = 'table'");
    if (auto* e = std::get_if<Problem>(&tables)) return *e;
    bool hasSettings = false;
    for (auto& t : std::get<0>(tables)) hasSettings |= t == "settings";
    if (!hasSettings) {
        // An empty database is a fresh store (a first run killed before the table was made);
        // any other database is not ours to write into.
        if (!std::get<0>(tables).empty()) return Damaged("it holds no settings table");
        return std::nullopt;
    }

    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('settings') ORDER BY cid", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return Failure(db, sqlite3_extended_errcode(db));
    }
    std::vector<std::pair<std::string, int>> columns;
    while (sqlite3_step(st) == SQLITE_ROW) columns.emplace_back(Text(st, 0), sqlite3_column_int(st, 1));
    sqlite3_finalize(st);
    const std::vector<std::pair<std::string, int>> expected{{"key", 1}, {"kind", 0}, {"value", 0}};
    if (columns != expected) return Damaged("the settings table has unexpected columns");

    if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM settings", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return Failure(db, sqlite3_extended_errcode(db));
    }
    // Every row must keep the table's contract, whatever constraints the file's table has: a
    // text key, a known kind, and a value that reads as that kind. A row that breaks it means
    // someone else wrote the file, and what it holds cannot be trusted as a save.
    std::optional<Problem> problem;
    int rc;
    while (!problem && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const int keyType = sqlite3_column_type(st, 0), kindType = sqlite3_column_type(st, 1), valueType = sqlite3_column_type(st, 2);
        std::string key = Text(st, 0), kind = Text(st, 1);
        const std::string row = "the row '" + key + "'";
        if (keyType == SQLITE_NULL) problem = Damaged("a row has no key");
        else if (kindType != SQLITE_TEXT || (kind != "int" && kind != "float" && kind != "string"))
            problem = Damaged(row + " has the unknown kind '" + (kindType == SQLITE_NULL ? std::string("NULL") : kind) + "'");
        else if (valueType == SQLITE_NULL) problem = Damaged(row + " has no value");
        else if (kind == "int") {
            if (valueType != SQLITE_INTEGER) problem = Damaged(row + " holds a value that is not a whole number");
            else out[std::move(key)] = static_cast<int>(std::clamp<sqlite3_int64>(sqlite3_column_int64(st, 2), INT32_MIN, INT32_MAX));
        } else if (kind == "float") {
            if (valueType != SQLITE_FLOAT && valueType != SQLITE_INTEGER) problem = Damaged(row + " holds a value that is not a number");
            else out[std::move(key)] = static_cast<float>(sqlite3_column_double(st, 2));
        } else {
            if (valueType != SQLITE_TEXT) problem = Damaged(row + " holds a value that is not a text");
            else out[std::move(key)] = Text(st, 2);
        }
    }
    if (!problem && rc != SQLITE_DONE) problem = Failure(db, sqlite3_extended_errcode(db));
    sqlite3_finalize(st);
    return problem;
}

std::string UtcStamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// SQLite's companion files travel with the database they belong to.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

bool NameTaken(const fs::path& p) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(p, ec))) return true;
    for (const char* c : kCompanions)
        if (fs::exists(fs::symlink_status(fs::path(p.string() + c), ec))) return true;
    return false;
}

// Renames `file` (and its companions) to a free settings.db.damaged-<UTC time>[-n] name.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& error) {
    const std::string base = file.string() + ".damaged-" + UtcStamp();
    fs::path target = base;
    for (int n = 1; NameTaken(target); ++n) target = base + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    for (const char* c : kCompanions) {
        fs::path from = file.string() + c;
        if (fs::exists(fs::symlink_status(from, ec))) fs::rename(from, fs::path(target.string() + c), ec);
    }
    return target;
}

bool Prepare(Store& s, const char* sql, sqlite3_stmt** st) { return sqlite3_prepare_v3(s.db, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr) == SQLITE_OK; }

enum class OpenOutcome { Ok, Damaged, Failed };

// Opens `file`, checks it and loads it into `loaded`. On Damaged or Failed, `why` says why and
// the connection is closed; only Damaged means the file itself is broken.
OpenOutcome TryOpen(Store& s, const fs::path& file, std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>& loaded, std::string& why) {
    // The store writes its log and journal next to the file: a folder it cannot write into
    // would let the game play on and lose everything at the first save.
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        why = "the folder " + folder.string() + " is not writable (" + std::strerror(errno) + ")";
        return OpenOutcome::Failed;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        Problem p = Failure(db, db ? sqlite3_extended_errcode(db) : rc);
        why = p.why;
        sqlite3_close(db);
        return p.damaged ? OpenOutcome::Damaged : OpenOutcome::Failed;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 1000);
    // While the file is being checked, closing must not checkpoint a write-ahead log into it:
    // a damaged file is moved aside byte for byte.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (auto bad = ReadSettings(db, loaded)) {
        why = bad->why;
        sqlite3_close(db);
        return bad->damaged ? OpenOutcome::Damaged : OpenOutcome::Failed;
    }
    if (sqlite3_db_readonly(db, "main") == 1) {
        why = "the file is read-only (" + std::string(::access(file.c_str(), W_OK) != 0 ? std::strerror(errno) : "opened read-only") + ")";
        sqlite3_close(db);
        return OpenOutcome::Failed;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    // A write-ahead log keeps the last committed Save readable whenever the process dies.
    // synchronous=FULL syncs the log on every commit, so a Save also survives the device losing
    // power right after it: saves come at pause, focus loss, quit and field completion (moments
    // a phone may be switched off), and cost one sync each.
    s.db = db;
    auto mode = Rows(db, "PRAGMA journal_mode=WAL");
    if (auto* m = std::get_if<0>(&mode); !m || m->empty() || (*m)[0] != "wal")
        Log::Warning("stored settings: {} cannot use a write-ahead log; using a rollback journal", file.string());
    if (!Exec(db, "PRAGMA synchronous=FULL") || !Exec(db, kCreateTable) || !Prepare(s, kUpsert, &s.upsert) ||
        !Prepare(s, kDelete, &s.remove) || !Prepare(s, kDeleteAll, &s.removeAll)) {
        why = Failure(db, sqlite3_extended_errcode(db)).why;
        CloseDb(s);
        return OpenOutcome::Failed;
    }
    s.path = file.string();
    return OpenOutcome::Ok;
}

bool Step(sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE;
}

bool Bind(sqlite3_stmt* st, int i, std::string_view text) {
    return sqlite3_bind_text(st, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

bool WriteKey(Store& s, const std::string& key) {
    auto it = s.values.find(key);
    if (it == s.values.end()) return Bind(s.remove, 1, key) && Step(s.remove);
    bool ok = Bind(s.upsert, 1, key);
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>) {
                ok = ok && Bind(s.upsert, 2, "int") && sqlite3_bind_int64(s.upsert, 3, v) == SQLITE_OK;
            } else if constexpr (std::is_same_v<T, float>) {
                ok = ok && Bind(s.upsert, 2, "float") && sqlite3_bind_double(s.upsert, 3, v) == SQLITE_OK;
            } else {
                ok = ok && Bind(s.upsert, 2, "string") && Bind(s.upsert, 3, v);
            }
        },
        it->second);
    if (!ok) {
        sqlite3_reset(s.upsert);
        sqlite3_clear_bindings(s.upsert);
        return false;
    }
    return Step(s.upsert);
}

template <class T>
const T* Find(std::string_view key) {
    auto& v = S().values;
    auto it = v.find(key);
    return it == v.end() ? nullptr : std::get_if<T>(&it->second);
}

template <class T>
void Set(std::string_view key, T value) {
    auto& v = S().values;
    auto it = v.find(key);
    if (it == v.end()) {
        v.emplace(std::string(key), Value(std::move(value)));
    } else {
        if (auto* old = std::get_if<T>(&it->second); old && *old == value) return;
        it->second = Value(std::move(value));
    }
    MarkDirty(key);
}

}  // namespace

Result<void> StoredSettings::Open(const std::string& dataDir) {
    auto& s = S();
    if (s.db) Close();
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (!fs::is_directory(dataDir, ec)) return Fail("stored settings: " + dataDir + " is not a folder");
    const fs::path file = fs::path(dataDir) / "settings.db";

    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> loaded;
    std::string why;
    OpenOutcome outcome = TryOpen(s, file, loaded, why);
    if (outcome == OpenOutcome::Damaged) {
        std::string moveError;
        auto aside = MoveAside(file, moveError);
        if (!aside) return Fail("stored settings: " + file.string() + " is damaged (" + why + ") and cannot be moved aside: " + moveError);
        Log::Error("stored settings: {} is damaged ({}); moved it aside as {} and started from an empty store", file.string(), why,
                   aside->string());
        loaded.clear();
        outcome = TryOpen(s, file, loaded, why);
    }
    if (outcome != OpenOutcome::Ok) return Fail("stored settings: cannot open " + file.string() + ": " + why);

    // The file is the truth, except for what was changed in memory and never written.
    for (auto& key : s.dirty) {
        auto it = s.values.find(key);
        if (it == s.values.end())
            loaded.erase(key);
        else
            loaded[key] = it->second;
    }
    s.values = std::move(loaded);
    return {};
}

bool StoredSettings::Close() {
    auto& s = S();
    if (!s.db) return true;
    const bool saved = Save();
    const std::string error = s.saveError;
    CloseDb(s);
    s.saveError = error;
    return saved;
}

bool StoredSettings::IsOpen() { return S().db != nullptr; }
std::string StoredSettings::Path() { return S().path; }

int StoredSettings::GetInt(std::string_view key, int defaultValue) {
    const int* v = Find<int>(key);
    return v ? *v : defaultValue;
}

float StoredSettings::GetFloat(std::string_view key, float defaultValue) {
    const float* v = Find<float>(key);
    return v ? *v : defaultValue;
}

std::string StoredSettings::GetString(std::string_view key, std::string_view defaultValue) {
    const std::string* v = Find<std::string>(key);
    return v ? *v : std::string(defaultValue);
}

void StoredSettings::SetInt(std::string_view key, int value) { Set<int>(key, value); }
void StoredSettings::SetFloat(std::string_view key, float value) { Set<float>(key, value); }
void StoredSettings::SetString(std::string_view key, std::string_view value) { Set<std::string>(key, std::string(value)); }

bool StoredSettings::HasKey(std::string_view key) {
    auto& v = S().values;
    return v.find(key) != v.end();
}

void StoredSettings::DeleteKey(std::string_view key) {
    auto& s = S();
    auto it = s.values.find(key);
    if (it == s.values.end()) return;
    s.values.erase(it);
    MarkDirty(key);
}

void StoredSettings::DeleteAll() {
    auto& s = S();
    s.values.clear();
    s.dirty.clear();
    if (s.db) s.clearAll = true;
}

bool StoredSettings::Save() {
    auto& s = S();
    if (!s.db || (s.dirty.empty() && !s.clearAll)) return s.saveError.empty() || !s.db;
    bool ok = Exec(s.db, "BEGIN IMMEDIATE");
    if (ok && s.clearAll) ok = Step(s.removeAll);
    for (auto it = s.dirty.begin(); ok && it != s.dirty.end(); ++it) ok = WriteKey(s, *it);
    std::string why;
    if (ok && s.injectedFailure != 0) {
        ok = false;
        why = Failure(nullptr, s.injectedFailure).why;
    }
    if (ok) ok = Exec(s.db, "COMMIT");
    if (!ok) {
        if (why.empty()) why = Failure(s.db, sqlite3_extended_errcode(s.db)).why;
        if (!sqlite3_get_autocommit(s.db)) Exec(s.db, "ROLLBACK");
        // Logged once per run of failures: a full disk would otherwise log on every save.
        if (s.saveError.empty()) Log::Error("stored settings: cannot save to {}: {}; the changes are kept for the next save", s.path, why);
        s.saveError = why;
        return false;
    }
    if (!s.saveError.empty()) Log::Info("stored settings: saved to {} again", s.path);
    s.saveError.clear();
    s.dirty.clear();
    s.clearAll = false;
    return true;
}

const std::string& StoredSettings::SaveError() { return S().saveError; }

Result<std::string> StoredSettings::KeepCopy(std::string_view label) {
    auto& s = S();
    if (!s.db) return Fail("stored settings: no open file to copy");
    const std::string base = s.path + "." + std::string(label) + "-" + UtcStamp();
    std::string target = base;
    for (int n = 1; NameTaken(target); ++n) target = base + "-" + std::to_string(n);
    // A copy of what is committed, in one self-contained file.
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(s.db, "VACUUM INTO ?1", -1, &st, nullptr) == SQLITE_OK && Bind(st, 1, target);
    if (ok) ok = sqlite3_step(st) == SQLITE_DONE;
    std::string why = ok ? "" : Failure(s.db, sqlite3_extended_errcode(s.db)).why;
    sqlite3_finalize(st);
    if (!ok) {
        std::error_code ec;
        fs::remove(target, ec);
        return Fail("stored settings: cannot copy " + s.path + " to " + target + ": " + why);
    }
    return target;
}

void StoredSettings::InjectWriteFailureForTesting(int sqliteResult) { S().injectedFailure = sqliteResult; }

void StoredSettings::ResetForTesting() {
    auto& s = S();
    CloseDb(s);
    s.values.clear();
    s.dirty.clear();
    s.injectedFailure = 0;
}

}  // namespace gr
