#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

using PreferenceValue = std::variant<int32_t, float, std::string>;
using PreferenceValues = std::unordered_map<std::string, PreferenceValue>;
using PreferenceKeys = std::unordered_set<std::string>;

// What stands in the way of using a preference file, and so what the store may do about it.
struct FileProblem {
    enum class Kind {
        None,
        Damaged,  // SQLite finds it is not a database or is corrupt: it may be set aside
        Busy,     // another process holds the lock
        ReadOnly, // it, or its folder, cannot be written
        Foreign,  // a sound database that is not a preference store
        Failed,   // anything else (cannot open, input/output error, ...)
    };
    Kind kind = Kind::None;
    std::string message;

    explicit operator bool() const { return kind != Kind::None; }
};

// One SQLite connection to a preference file: a table "prefs" of (key TEXT primary key,
// value) whose value's own storage class (INTEGER, REAL, TEXT) is the key's type. The
// path is always a plain file name, never an SQLite URI.
class PreferenceFile {
public:
    PreferenceFile() = default;
    ~PreferenceFile();
    PreferenceFile(const PreferenceFile&) = delete;
    PreferenceFile& operator=(const PreferenceFile&) = delete;

    // Opens or creates the file, checks it, and fills `values` only when every value was
    // read. Takes the write lock once, waiting up to `openBusyMilliseconds` for another
    // process, to create the table and switch to the write-ahead log; later writes wait at
    // most `writeBusyMilliseconds`. On a problem the file is closed again.
    FileProblem openForWriting(const std::string& path, int openBusyMilliseconds, int writeBusyMilliseconds,
                               PreferenceValues& values);
    // Reads the file without writing or creating anything beside it, then closes it.
    // Changes still in a write-ahead log beside it are not read.
    FileProblem readOnly(const std::string& path, PreferenceValues& values);
    bool isOpen() const { return db_ != nullptr; }
    void close();

    // One transaction: deletes every row first when `clearFirst`, then writes each key of
    // `keys` as `values` holds it (a key missing from `values` is deleted). All or nothing.
    FileProblem write(bool clearFirst, const PreferenceKeys& keys, const PreferenceValues& values);
    // Copies committed frames from the write-ahead log into the main file without waiting
    // for anyone; true once the main file holds every committed change.
    bool checkpoint();

private:
    struct DatabaseCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    FileProblem open(const std::string& name, int flags);
    // Checks the file and the shape of what it holds; sets `hasTable`.
    FileProblem inspect(bool& hasTable);
    FileProblem load(PreferenceValues& values);
    FileProblem prepareForWriting(bool hasTable);
    FileProblem prepareStatements();
    FileProblem step(sqlite3_stmt* statement);
    FileProblem upsert(const std::string& key, const PreferenceValue& value);
    FileProblem erase(const std::string& key);
    FileProblem problem(int code) const;

    Database db_;
    Statement begin_, commit_, rollback_, upsert_, erase_, eraseAll_;
};

} // namespace engine
