#include "engine/prefs/PreferenceFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

namespace engine {
namespace fs = std::filesystem;
using Kind = FileProblem::Kind;

namespace {

// The value column has no declared type, so SQLite keeps each value's own storage class
// (INTEGER, REAL or TEXT): that class is the key's type.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

// SQLite takes a name that begins with "file:" for a URI; "./" keeps such a relative name
// the plain file it is.
std::string plainFileName(const std::string& path) { return path.rfind("file:", 0) == 0 ? "./" + path : path; }

bool isUnreservedInUri(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("/-._~", c);
}

// An immutable open takes no locks and creates no journal or shared-memory file, so it
// reads a file in a folder it may not write. The path is percent-encoded: no part of it
// is taken as a URI parameter.
std::string immutableUri(const std::string& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    std::string uri = "file:";
    for (unsigned char c : (ec ? fs::path(path) : absolute).string()) {
        if (isUnreservedInUri(c)) {
            uri += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri + "?immutable=1";
}

Kind kindOf(int code) {
    switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return Kind::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Kind::Busy;
    case SQLITE_READONLY: return Kind::ReadOnly;
    default: return Kind::Failed;
    }
}

bool succeeded(int code) { return code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE; }

// SQLite's integrity report spans lines; the log wants one.
std::string oneLine(std::string text) {
    constexpr size_t kLongest = 160;
    std::replace(text.begin(), text.end(), '\n', ' ');
    if (text.size() > kLongest) text = text.substr(0, kLongest) + "...";
    return text;
}

int32_t saturatedInt(sqlite3_int64 stored) {
    constexpr sqlite3_int64 low = std::numeric_limits<int32_t>::min();
    constexpr sqlite3_int64 high = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(stored, low, high));
}

std::string columnText(sqlite3_stmt* statement, int column) {
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

// A one-off query: each row goes to `row`; returns SQLite's final code.
template <class Row>
int query(sqlite3* db, const char* sql, Row&& row) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) row(statement);
    sqlite3_finalize(statement);
    return rc;
}

int execute(sqlite3* db, const char* sql) {
    return query(db, sql, [](sqlite3_stmt*) {});
}

} // namespace

void PreferenceFile::DatabaseCloser::operator()(sqlite3* db) const { sqlite3_close(db); }
void PreferenceFile::StatementFinalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

PreferenceFile::~PreferenceFile() { close(); }

void PreferenceFile::close() {
    for (Statement* statement : {&begin_, &commit_, &rollback_, &upsert_, &erase_, &eraseAll_}) statement->reset();
    db_.reset();
}

FileProblem PreferenceFile::problem(int code) const {
    return {kindOf(code), db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(code)};
}

FileProblem PreferenceFile::open(const std::string& name, int flags) {
    close();
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    db_.reset(raw); // a failed open still hands back a handle to close
    if (rc == SQLITE_OK) return {};
    FileProblem failure = problem(rc);
    close();
    return failure;
}

FileProblem PreferenceFile::openForWriting(const std::string& path, int openBusyMilliseconds,
                                           int writeBusyMilliseconds, PreferenceValues& values) {
    FileProblem failure = open(plainFileName(path), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!failure && sqlite3_db_readonly(db_.get(), "main") == 1)
        failure = {Kind::ReadOnly, "the file cannot be written"};
    bool hasTable = false;
    if (!failure) {
        sqlite3_busy_timeout(db_.get(), openBusyMilliseconds);
        failure = inspect(hasTable);
    }
    // The file is only changed once it is known to be ours, so a file set aside is
    // exactly what was found.
    if (!failure && hasTable) failure = load(values);
    if (!failure) failure = prepareForWriting(hasTable);
    if (!failure) {
        sqlite3_busy_timeout(db_.get(), writeBusyMilliseconds);
        failure = prepareStatements();
    }
    if (failure) close();
    return failure;
}

FileProblem PreferenceFile::readOnly(const std::string& path, PreferenceValues& values) {
    FileProblem failure = open(immutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    bool hasTable = false;
    if (!failure) failure = inspect(hasTable);
    if (!failure && hasTable) failure = load(values);
    close();
    return failure;
}

FileProblem PreferenceFile::inspect(bool& hasTable) {
    sqlite3* db = db_.get();
    std::string check;
    int rc = query(db, "PRAGMA quick_check", [&](sqlite3_stmt* row) {
        if (check.empty()) check = columnText(row, 0);
    });
    if (!succeeded(rc)) return problem(rc);
    if (check != "ok") return {Kind::Damaged, "integrity check: " + oneLine(check)};

    // Someone else's database, or someone else's table under our name, is left alone.
    std::string otherObject;
    rc = query(db, "SELECT name FROM sqlite_master", [&](sqlite3_stmt* row) {
        std::string name = columnText(row, 0);
        if (name == "prefs") hasTable = true;
        else if (otherObject.empty()) otherObject = name;
    });
    if (!succeeded(rc)) return problem(rc);
    if (!otherObject.empty()) return {Kind::Foreign, "it holds '" + otherObject + "', which is not ours"};
    if (!hasTable) return {};

    std::string shape;
    rc = query(db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* row) {
        shape += columnText(row, 1) + " " + columnText(row, 2) + " " + std::to_string(sqlite3_column_int(row, 5)) + ";";
    });
    if (!succeeded(rc)) return problem(rc);
    if (shape != "key TEXT 1;value  0;") return {Kind::Foreign, "its prefs table has another layout"};
    return {};
}

FileProblem PreferenceFile::load(PreferenceValues& values) {
    PreferenceValues loaded;
    int rc = query(db_.get(), "SELECT key, value FROM prefs", [&](sqlite3_stmt* row) {
        std::string key = columnText(row, 0);
        switch (sqlite3_column_type(row, 1)) {
        case SQLITE_INTEGER: loaded[key] = saturatedInt(sqlite3_column_int64(row, 1)); break;
        case SQLITE_FLOAT: loaded[key] = static_cast<float>(sqlite3_column_double(row, 1)); break;
        // SQLite stores a NaN as NULL, and only setFloat can produce one.
        case SQLITE_NULL: loaded[key] = std::numeric_limits<float>::quiet_NaN(); break;
        case SQLITE_TEXT: loaded[key] = columnText(row, 1); break;
        default: break; // blobs are not ours: the key stays absent until it is written
        }
    });
    if (!succeeded(rc)) return problem(rc);
    values = std::move(loaded);
    return {};
}

FileProblem PreferenceFile::prepareForWriting(bool hasTable) {
    // WAL with synchronous=NORMAL: a committed frame is in the OS once COMMIT returns, so
    // killing the process loses nothing and never corrupts; only a power cut may roll back
    // the last frames, still leaving a consistent file. A file system without shared
    // memory may refuse WAL; the store works in the mode it keeps.
    sqlite3* db = db_.get();
    int rc = execute(db, "PRAGMA journal_mode=WAL");
    // Taking the write lock once here finds a store another process holds, while waiting
    // is still acceptable.
    if (succeeded(rc)) rc = execute(db, "BEGIN IMMEDIATE");
    if (succeeded(rc) && !hasTable) rc = execute(db, kCreateTable);
    if (succeeded(rc)) rc = execute(db, "COMMIT");
    if (succeeded(rc)) rc = execute(db, "PRAGMA synchronous=NORMAL");
    if (succeeded(rc)) return {};
    FileProblem failure = problem(rc);
    if (!sqlite3_get_autocommit(db)) execute(db, "ROLLBACK");
    return failure;
}

FileProblem PreferenceFile::prepareStatements() {
    struct Entry {
        Statement& statement;
        const char* sql;
    };
    for (auto& [statement, sql] : {
             Entry{begin_, "BEGIN IMMEDIATE"},
             Entry{commit_, "COMMIT"},
             Entry{rollback_, "ROLLBACK"},
             Entry{upsert_, "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                            "ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
             Entry{erase_, "DELETE FROM prefs WHERE key = ?1"},
             Entry{eraseAll_, "DELETE FROM prefs"},
         }) {
        sqlite3_stmt* raw = nullptr;
        int rc = sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr);
        if (rc != SQLITE_OK) return problem(rc);
        statement.reset(raw);
    }
    return {};
}

FileProblem PreferenceFile::step(sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    FileProblem failure = succeeded(rc) ? FileProblem{} : problem(rc);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return failure;
}

FileProblem PreferenceFile::upsert(const std::string& key, const PreferenceValue& value) {
    sqlite3_stmt* upsert = upsert_.get();
    sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (auto* i = std::get_if<int32_t>(&value)) sqlite3_bind_int(upsert, 2, *i);
    else if (auto* f = std::get_if<float>(&value)) sqlite3_bind_double(upsert, 2, static_cast<double>(*f));
    else {
        auto& text = std::get<std::string>(value);
        sqlite3_bind_text(upsert, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    return step(upsert);
}

FileProblem PreferenceFile::erase(const std::string& key) {
    sqlite3_bind_text(erase_.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    return step(erase_.get());
}

FileProblem PreferenceFile::write(bool clearFirst, const PreferenceKeys& keys, const PreferenceValues& values) {
    if (!db_) return {Kind::Failed, "the file is not open"};
    FileProblem failure = step(begin_.get());
    if (failure) return failure;
    if (clearFirst) failure = step(eraseAll_.get());
    for (auto key = keys.begin(); !failure && key != keys.end(); ++key) {
        auto found = values.find(*key);
        failure = found == values.end() ? erase(*key) : upsert(*key, found->second);
    }
    if (!failure) failure = step(commit_.get());
    // A failed statement or COMMIT can leave the transaction open; none of it may stay.
    if (failure && !sqlite3_get_autocommit(db_.get())) step(rollback_.get());
    return failure;
}

bool PreferenceFile::checkpoint() {
    if (!db_) return false;
    int logFrames = 0;
    int copiedFrames = 0;
    int rc = sqlite3_wal_checkpoint_v2(db_.get(), "main", SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copiedFrames);
    return rc == SQLITE_OK && copiedFrames == logFrames; // both -1 outside WAL mode
}

} // namespace engine
