#include "engine/prefs/PreferenceStore.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>

namespace engine {
namespace fs = std::filesystem;

namespace {

// The value column has no declared type, so SQLite keeps each value's own storage class
// (INTEGER, REAL or TEXT): that class is the key's type.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

bool isMemoryPath(const std::string& path) { return path.empty() || path == ":memory:"; }

std::string queryFirstText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return sqlite3_errmsg(db);
    int rc = sqlite3_step(raw);
    if (rc == SQLITE_ROW) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        out = text ? text : "";
    }
    std::string error = (rc == SQLITE_ROW || rc == SQLITE_DONE) ? "" : sqlite3_errmsg(db);
    sqlite3_finalize(raw);
    return error;
}

std::string execute(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return "";
    std::string error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return error;
}

int32_t saturatedInt(sqlite3_int64 stored) {
    constexpr sqlite3_int64 low = std::numeric_limits<int32_t>::min();
    constexpr sqlite3_int64 high = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(stored, low, high));
}

// SQLite's integrity report spans lines; the log wants one.
std::string oneLine(std::string text) {
    constexpr size_t kLongest = 160;
    std::replace(text.begin(), text.end(), '\n', ' ');
    if (text.size() > kLongest) text = text.substr(0, kLongest) + "...";
    return text;
}

void renameOrRemove(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (!fs::exists(from, ec)) return;
    fs::rename(from, to, ec);
    // A journal left beside a fresh file would be replayed into it.
    if (ec) fs::remove(from, ec);
}

} // namespace

void PreferenceStore::DatabaseCloser::operator()(sqlite3* db) const { sqlite3_close(db); }
void PreferenceStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

PreferenceStore::PreferenceStore(const std::string& path) : path_(path) {
    if (!isMemoryPath(path_)) openOrRecover();
}

PreferenceStore::~PreferenceStore() { commit(); }

void PreferenceStore::openOrRecover() {
    std::error_code ec;
    fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (ec) {
        Log::error("Preference store: cannot create the folder of " + path_ + " (" + ec.message() +
                   "); preferences are kept in memory only this session");
        return;
    }
    std::string problem = openFile();
    if (problem.empty()) return;
    closeFile();
    if (!fs::exists(path_, ec)) {
        Log::error("Preference store: cannot create " + path_ + " (" + problem +
                   "); preferences are kept in memory only this session");
        return;
    }
    std::string aside = moveAside(problem);
    if (aside.empty()) return;
    Log::error("Preference store " + path_ + " is damaged (" + problem + "); moved it to " + aside +
               " and started a fresh store");
    problem = openFile();
    if (problem.empty()) return;
    closeFile();
    Log::error("Preference store: cannot create a fresh " + path_ + " (" + problem +
               "); preferences are kept in memory only this session");
}

std::string PreferenceStore::openFile() {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db_.reset(raw); // a failed open still hands back a handle to close
    if (rc != SQLITE_OK) return raw ? sqlite3_errmsg(raw) : "out of memory";
    if (sqlite3_db_readonly(db_.get(), "main") == 1) return "the file cannot be written";
    sqlite3_busy_timeout(db_.get(), 2000);

    std::string check;
    if (std::string error = queryFirstText(db_.get(), "PRAGMA quick_check", check); !error.empty())
        return error;
    if (check != "ok") return "integrity check: " + oneLine(check);
    // The file is only changed once it is known to be ours, so a file set aside is
    // exactly what was found.
    for (auto step : {&PreferenceStore::ensureTable, &PreferenceStore::loadValues,
                      &PreferenceStore::useWriteAheadLog, &PreferenceStore::prepareStatements})
        if (std::string error = (this->*step)(); !error.empty()) return error;
    return "";
}

std::string PreferenceStore::useWriteAheadLog() {
    // WAL with synchronous=NORMAL: a committed frame is in the OS once COMMIT returns, so
    // killing the process loses nothing and never corrupts; only a power cut may roll back
    // the last frames, still leaving a consistent file.
    std::string journal;
    if (std::string error = queryFirstText(db_.get(), "PRAGMA journal_mode=WAL", journal); !error.empty())
        return error;
    return execute(db_.get(), "PRAGMA synchronous=NORMAL");
}

std::string PreferenceStore::ensureTable() {
    std::string count;
    std::string error = queryFirstText(
        db_.get(), "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", count);
    if (!error.empty()) return error;
    if (count == "0") return execute(db_.get(), kCreateTable);

    // Someone else's table under our name is as bad as a broken file.
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), "PRAGMA table_info(prefs)", -1, &raw, nullptr) != SQLITE_OK)
        return lastError();
    Statement columns(raw);
    std::string shape;
    while (sqlite3_step(raw) == SQLITE_ROW) {
        auto name = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
        auto type = reinterpret_cast<const char*>(sqlite3_column_text(raw, 2));
        shape += std::string(name ? name : "") + " " + (type ? type : "") + " " +
                 std::to_string(sqlite3_column_int(raw, 5)) + ";";
    }
    return shape == "key TEXT 1;value  0;" ? "" : "the prefs table has an unexpected layout";
}

std::string PreferenceStore::loadValues() {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), "SELECT key, value FROM prefs", -1, &raw, nullptr) != SQLITE_OK)
        return lastError();
    Statement rows(raw);
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_blob(raw, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(raw, 0)));
        switch (sqlite3_column_type(raw, 1)) {
        case SQLITE_INTEGER: values_[key] = saturatedInt(sqlite3_column_int64(raw, 1)); break;
        case SQLITE_FLOAT: values_[key] = static_cast<float>(sqlite3_column_double(raw, 1)); break;
        // SQLite stores a NaN as NULL, and only setFloat can produce one.
        case SQLITE_NULL: values_[key] = std::numeric_limits<float>::quiet_NaN(); break;
        case SQLITE_TEXT: {
            auto text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
            values_[key] = std::string(text, static_cast<size_t>(sqlite3_column_bytes(raw, 1)));
            break;
        }
        default: break; // blobs are not ours: the key stays absent until it is written
        }
    }
    return rc == SQLITE_DONE ? "" : lastError();
}

std::string PreferenceStore::prepareStatements() {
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
        if (sqlite3_prepare_v2(db_.get(), sql, -1, &raw, nullptr) != SQLITE_OK) return lastError();
        statement.reset(raw);
    }
    return "";
}

void PreferenceStore::closeFile() {
    for (Statement* statement : {&begin_, &commit_, &rollback_, &upsert_, &erase_, &eraseAll_})
        statement->reset();
    db_.reset();
    values_.clear();
    inTransaction_ = false;
}

std::string PreferenceStore::moveAside(const std::string& problem) {
    std::string base = path_ + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string aside = base;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec); ++n) aside = base + "-" + std::to_string(n);
    fs::rename(path_, aside, ec);
    if (ec) {
        Log::error("Preference store " + path_ + " is damaged (" + problem + ") and could not be moved to " +
                   aside + " (" + ec.message() + "); preferences are kept in memory only this session");
        return "";
    }
    renameOrRemove(path_ + "-wal", aside + "-wal");
    renameOrRemove(path_ + "-journal", aside + "-journal");
    fs::remove(path_ + "-shm", ec);
    return aside;
}

void PreferenceStore::setInt(const std::string& key, int32_t value) { write(key, value); }
void PreferenceStore::setFloat(const std::string& key, float value) { write(key, value); }
void PreferenceStore::setString(const std::string& key, const std::string& value) { write(key, value); }

int32_t PreferenceStore::getInt(const std::string& key) const {
    const int32_t* value = find<int32_t>(key);
    return value ? *value : 0;
}

float PreferenceStore::getFloat(const std::string& key) const {
    const float* value = find<float>(key);
    return value ? *value : 0.0f;
}

std::string PreferenceStore::getString(const std::string& key) const {
    const std::string* value = find<std::string>(key);
    return value ? *value : std::string();
}

bool PreferenceStore::hasKey(const std::string& key) const { return values_.count(key) > 0; }

void PreferenceStore::write(const std::string& key, const Value& value) {
    values_.insert_or_assign(key, value);
    if (!db_) return;
    beginFrameTransaction();
    sqlite3_stmt* upsert = upsert_.get();
    sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (auto* i = std::get_if<int32_t>(&value)) sqlite3_bind_int(upsert, 2, *i);
    else if (auto* f = std::get_if<float>(&value)) sqlite3_bind_double(upsert, 2, static_cast<double>(*f));
    else {
        auto& text = std::get<std::string>(value);
        sqlite3_bind_text(upsert, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    run(upsert, "write", &key);
}

void PreferenceStore::deleteKey(const std::string& key) {
    values_.erase(key);
    if (!db_) return;
    beginFrameTransaction();
    sqlite3_bind_text(erase_.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    run(erase_.get(), "delete", &key);
}

void PreferenceStore::deleteAll() {
    values_.clear();
    if (!db_) return;
    beginFrameTransaction();
    run(eraseAll_.get(), "delete all keys");
}

void PreferenceStore::beginFrameTransaction() {
    if (inTransaction_) return;
    inTransaction_ = run(begin_.get(), "begin a transaction");
}

void PreferenceStore::commit() {
    if (!db_ || !inTransaction_) return;
    inTransaction_ = false;
    if (run(commit_.get(), "commit")) return;
    // A failed COMMIT can leave the transaction open; the next frame starts a clean one.
    if (!sqlite3_get_autocommit(db_.get())) run(rollback_.get(), "roll back");
}

bool PreferenceStore::run(sqlite3_stmt* statement, const char* what, const std::string* key) {
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    std::string subject = key ? std::string(what) + " '" + *key + "'" : what;
    Log::error("Preference store " + path_ + ": could not " + subject + ": " + lastError());
    return false;
}

std::string PreferenceStore::lastError() const { return sqlite3_errmsg(db_.get()); }

std::string PreferenceStore::defaultPath() {
    // XDG asks to ignore a relative XDG_DATA_HOME.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    fs::path base;
    if (dataHome && dataHome[0] == '/') {
        base = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home && home[0] ? home : ".") / ".local" / "share";
    }
    return (base / "haulroad" / "prefs.sqlite").string();
}

} // namespace engine
