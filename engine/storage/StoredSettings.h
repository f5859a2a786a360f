#pragma once
// StoredSettings: the persistent key-value store of the game (int, float and string values), on
// SQLite in settings.db of the data folder. Set* change the values at once for every reader;
// Save writes every change since the last Save as one transaction, so a process killed at any
// moment leaves a readable store holding every value of the last Save.
//
// Reading a key as another kind than it was stored gives the default, as for a missing key;
// setting it as another kind replaces the old value and its kind.
// A damaged settings.db (SQLite finds it corrupt or not a database, its table is not ours, or a
// row breaks the table's contract) is renamed aside with its companion files
// (settings.db.damaged-<UTC time>), reported once as an error, and the store starts empty: the
// old file is never overwritten. Any other failure to open (a full disk, an I/O error, a
// read-only file or folder, a missing permission, a file held by another program) is an error
// that leaves the file exactly as it was.
// Main thread only: the store has no lock.
#include "engine/core/Result.h"

#include <string>
#include <string_view>

namespace gr {

class StoredSettings {
public:
    // Opens (or creates) <dataDir>/settings.db and loads it. Until Open succeeds, and after
    // Close, the store works in memory only. Changes made in memory and not yet written to a
    // database are kept on top of the loaded values (and written by the next Save); everything
    // else comes from the file. Returns an error only when the folder cannot hold a database.
    static Result<void> Open(const std::string& dataDir);
    // Writes what is unsaved, then closes the database. The values stay readable in memory.
    // Returns false when the last changes could not be written (SaveError says why).
    static bool Close();
    static bool IsOpen();
    // The path of the open database ("" when in memory).
    static std::string Path();

    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes every change since the last Save in one transaction (a flush). Does nothing while
    // in memory. A failed write is logged once per run of failures and the changes stay pending
    // for the next Save. Returns whether nothing is left unwritten.
    static bool Save();
    // Why the last Save failed; empty once a Save has written everything.
    static const std::string& SaveError();
    // Copies what the open file holds to <settings.db>.<label>-<UTC time> and returns that path.
    static Result<std::string> KeepCopy(std::string_view label);

    // Tests: drops the database connection without saving (as a killed process would) and
    // empties the store.
    static void ResetForTesting();
    // Tests: every Save fails before its commit as if SQLite answered `sqliteResult` (0: no
    // longer). Kept until ResetForTesting.
    static void InjectWriteFailureForTesting(int sqliteResult);
};

}  // namespace gr
