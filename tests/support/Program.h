#pragma once
// Runs the real program for tests that are about processes: its exit code and its output
// (stdout and stderr together), and the values it left in a data folder's store. Header-only,
// because the program's path (GRASSROAD_BINARY) is given to each test executable.
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>

namespace gr::test {

struct ProgramRun {
    bool started = false;  // the shell could be started at all
    int exitCode = -1;     // -1 when the program did not exit by itself (a signal) or did not start
    std::string output;
};

// `command` is a whole shell command line; RunProgram below builds one for the game.
inline ProgramRun RunCommand(const std::string& command) {
    ProgramRun r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    r.started = true;
    std::array<char, 4096> buf;
    while (std::fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

#ifdef GRASSROAD_BINARY
inline ProgramRun RunProgram(const std::string& args) { return RunCommand(std::string(GRASSROAD_BINARY) + " " + args); }
#endif

// The end of a run's output (its last 4000 characters), for a failure message.
inline std::string Tail(const std::string& output) { return output.substr(output.size() > 4000 ? output.size() - 4000 : 0); }

// The text of a stored value ("settings" table of DIR/settings.db), or nothing when the file or
// the key is missing.
inline std::optional<std::string> StoredText(const std::filesystem::path& dataDir, const std::string& key) {
    sqlite3* db = nullptr;
    std::optional<std::string> value;
    const std::string file = (dataDir / "settings.db").string();
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
                value = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

// A stored whole number, or `missing` when there is none.
inline long long StoredInt(const std::filesystem::path& dataDir, const std::string& key, long long missing = -999) {
    const auto text = StoredText(dataDir, key);
    if (!text) return missing;
    try {
        return std::stoll(*text);
    } catch (...) {
        return missing;
    }
}

}  // namespace gr::test
