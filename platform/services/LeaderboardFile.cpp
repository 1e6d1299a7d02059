/*
 * Stores scores and achievement unlocks in SQLite, running each query as a short-lived prepared
 * statement on one connection. The constructor opens and checks the database and creates its
 * tables; if that fails and a file exists at the path, the file is renamed and opening is tried
 * once more. While no database is open the handle is null, and posts, unlocks and lookups return
 * false or an empty result without calling SQLite.
 */
#include "platform/services/LeaderboardFile.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <filesystem>
#include <functional>

namespace platform {

namespace {

// The (board, player) key is what the ON CONFLICT clause in post() relies on. IF NOT EXISTS lets
// this run at each opening, but it does not alter a table that is already there, so a column added
// here would not reach existing files.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS scores (board TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL,"
    " posted INTEGER NOT NULL, PRIMARY KEY (board, player));"
    "CREATE TABLE IF NOT EXISTS achievements (id TEXT PRIMARY KEY, unlocked INTEGER NOT NULL);";

// A prepared statement, finalised however its use ends.
class Statement {
public:
    // If the SQL cannot be prepared, stmt_ stays null and run() returns false, so callers need
    // only look at the result of run().
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    explicit operator bool() const { return stmt_ != nullptr; }
    Statement& bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive the call.
        // Parameter indexes start at 1, while the column indexes used when reading rows start at
        // 0.
        sqlite3_bind_text(stmt_, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, int64_t number) {
        sqlite3_bind_int64(stmt_, index, number);
        return *this;
    }
    // Steps through every row; true when the statement ran to its end.
    bool run(const std::function<void(sqlite3_stmt*)>& row = {}) {
        if (!stmt_) return false;
        for (;;) {
            const int rc = sqlite3_step(stmt_);
            if (rc == SQLITE_DONE) return true;
            // An error or a lock that outlasts the busy timeout ends here. The callback may
            // already have received some rows by then.
            if (rc != SQLITE_ROW) return false;
            if (row) row(stmt_);
        }
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::string columnText(sqlite3_stmt* row, int column) {
    // The pointer is valid only until the next step or finalise, hence the copy into a string. A
    // NULL column becomes an empty string.
    const unsigned char* text = sqlite3_column_text(row, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

} // namespace

LeaderboardFile::LeaderboardFile(const std::string& path) : path_(path) {
    if (open(path)) return;
    // With an empty path or no file on disk there is nothing to move aside, so a second attempt is
    // not made.
    if (path.empty() || !std::filesystem::exists(path)) {
        engine::Log::error("leaderboard: cannot create " + path + "; scores are not kept");
        return;
    }
    // Not a database, or a damaged one: keep it for whoever wants to look, and start afresh.
    std::error_code error;
    const std::string aside = path + ".damaged";
    std::filesystem::rename(path, aside, error);
    if (error) {
        engine::Log::error("leaderboard: " + path + " cannot be used and cannot be moved aside (" + error.message() +
                           "); scores are not kept");
        return;
    }
    engine::Log::warning("leaderboard: " + path + " was damaged; moved aside to " + aside + ", starting a new one");
    if (!open(path)) engine::Log::error("leaderboard: cannot create " + path + "; scores are not kept");
}

LeaderboardFile::~LeaderboardFile() { close(); }

// Nulling the handle lets this be called repeatedly, as open() and the destructor do, and it is
// what isOpen() and the db_ checks go by.
void LeaderboardFile::close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

bool LeaderboardFile::execute(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool LeaderboardFile::open(const std::string& path) {
    close();
    const std::string name = path.empty() ? ":memory:" : path;
    if (!path.empty()) {
        std::error_code ignored;
        // Failure is ignored because opening the file reports it anyway; a bare file name has an
        // empty parent path and needs no directory.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    }
    if (sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and that handle still has to
        // be closed.
        close();
        return false;
    }
    // Waits up to 2000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(db_, 2000);
    std::string check;
    // Opening does not read the file's contents, so a file that is not a database first shows
    // itself here. A sound database gives the single row "ok"; otherwise the first row describes a
    // problem, and keeping just that one is enough to fail the comparison.
    Statement quickCheck(db_, "PRAGMA quick_check");
    const bool checked = quickCheck.run([&](sqlite3_stmt* row) {
        if (check.empty()) check = columnText(row, 0);
    });
    // FULL: a post is on disk when it returns; posts are rare, so the cost does not matter.
    if (!checked || check != "ok" || !execute("PRAGMA journal_mode=WAL") || !execute("PRAGMA synchronous=FULL") ||
        !execute(kSchema)) {
        close();
        return false;
    }
    return true;
}

bool LeaderboardFile::post(const std::string& board, const std::string& player, int64_t score) {
    if (!db_) return false;
    // With a best of 500, posting 400 or 500 changes nothing, not even the time, yet returns true
    // because the statement ran to its end. Posting 600 replaces both score and time. Keeping the
    // earlier time on an equal score is what makes the tie order in top() work.
    Statement upsert(db_,
                     "INSERT INTO scores (board, player, score, posted) VALUES (?1, ?2, ?3, strftime('%s','now')) "
                     "ON CONFLICT (board, player) DO UPDATE SET score = excluded.score, posted = excluded.posted "
                     "WHERE excluded.score > scores.score");
    return upsert.bind(1, board).bind(2, player).bind(3, score).run();
}

std::vector<LeaderboardFile::Row> LeaderboardFile::top(const std::string& board, int count) {
    std::vector<Row> rows;
    if (!db_) return rows;
    // Times are whole seconds, so rowid settles ties within the same second. Ranks simply number
    // the rows from 1 in this order. SQLite reads a negative LIMIT as no limit.
    Statement select(db_, "SELECT player, score FROM scores WHERE board = ?1 ORDER BY score DESC, posted, rowid LIMIT ?2");
    select.bind(1, board).bind(2, int64_t{count}).run([&](sqlite3_stmt* row) {
        rows.push_back({static_cast<int>(rows.size()) + 1, columnText(row, 0), sqlite3_column_int64(row, 1)});
    });
    return rows;
}

std::optional<LeaderboardFile::Row> LeaderboardFile::rowOf(const std::string& board, const std::string& player) {
    if (!db_) return std::nullopt;
    std::optional<Row> found;
    // The rank is one more than the number of strictly higher scores: with 900, 700 and 700 on a
    // board, a player on 700 gets rank 2. A player without a score yields no row, so the result
    // stays empty.
    Statement select(db_,
                     "SELECT s.score, (SELECT COUNT(*) FROM scores o WHERE o.board = s.board AND o.score > s.score) "
                     "FROM scores s WHERE s.board = ?1 AND s.player = ?2");
    select.bind(1, board).bind(2, player).run([&](sqlite3_stmt* row) {
        found = Row{static_cast<int>(sqlite3_column_int64(row, 1)) + 1, player, sqlite3_column_int64(row, 0)};
    });
    return found;
}

bool LeaderboardFile::unlock(const std::string& achievement) {
    if (!db_) return false;
    // A repeated unlock keeps the first time and still returns true, so the result does not tell
    // whether the achievement is new.
    Statement insert(db_, "INSERT OR IGNORE INTO achievements (id, unlocked) VALUES (?1, strftime('%s','now'))");
    return insert.bind(1, achievement).run();
}

// False also covers a database that is not open and a query that failed.
bool LeaderboardFile::isUnlocked(const std::string& achievement) {
    if (!db_) return false;
    bool unlocked = false;
    Statement select(db_, "SELECT 1 FROM achievements WHERE id = ?1");
    select.bind(1, achievement).run([&](sqlite3_stmt*) { unlocked = true; });
    return unlocked;
}

} // namespace platform
