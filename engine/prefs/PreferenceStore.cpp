/*
 * Keeps preferences in an in-memory map and mirrors the changes to one SQLite file. Opening
 * settles whether the session has a file at all; from then on an open file_ is what makes setters
 * queue keys and lets saves run. A setter changes values_ at once and queues just the key, and the
 * value is looked up when a commit saves. A save lands in the write-ahead log, and a second, timed
 * stage copies it into the main file. retryAt_ and checkpointAt_ pace the two stages.
 */
#include "engine/prefs/PreferenceStore.h"

#include "engine/core/Log.h"
#include "engine/prefs/WriteAheadLogScan.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>

namespace engine {
namespace fs = std::filesystem;
using Kind = FileProblem::Kind;

namespace {

constexpr const char* kMemoryOnly = "preferences are kept in memory only this session";

bool isMemoryPath(const std::string& path) { return path.empty() || path == ":memory:"; }

// Steady, so a change of the system clock can neither hasten nor delay a retry or a checkpoint.
// The starting point is arbitrary; only differences mean something.
double realSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

const char* describe(fs::file_type type) {
    switch (type) {
    case fs::file_type::directory: return "a folder";
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::character: return "a character device";
    case fs::file_type::block: return "a block device";
    case fs::file_type::socket: return "a socket";
    default: return "something other than a file";
    }
}

// A bare name such as "prefs.sqlite" has an empty parent; "." gives the access check a folder to
// ask about.
fs::path folderOf(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

// For the effective user, as the open itself will be.
bool canWrite(const fs::path& path) { return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0; }

// "<base>", or "<base>-2", "<base>-3", ... when that is taken.
std::string freeName(const std::string& base) {
    std::error_code ec;
    std::string name = base;
    // symlink_status looks at the link itself, so a dangling link counts as taken too. With "x"
    // and "x-2" present the result is "x-3".
    for (int n = 2; fs::exists(fs::symlink_status(name, ec)); ++n) name = base + "-" + std::to_string(n);
    return name;
}

std::string timeSuffix() { return std::to_string(static_cast<long long>(std::time(nullptr))); }

void renameOrRemove(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (!fs::exists(from, ec)) return;
    fs::rename(from, to, ec);
    // A journal left beside a fresh file would be replayed into it.
    if (ec) fs::remove(from, ec);
}

} // namespace

// The store is usable whatever open() runs into: on failure file_ stays closed and the setters
// work on the cache alone.
PreferenceStore::PreferenceStore(const std::string& path, PreferenceTiming timing) : path_(path), timing_(timing) {
    if (!isMemoryPath(path_)) open();
}

PreferenceStore::~PreferenceStore() {
    if (!file_.isOpen() || !hasPendingChanges()) return;
    // The last chance: no waiting for the retry time.
    size_t keys = pending_.size();
    bool cleared = clearPending_;
    if (save(realSeconds())) return;
    Log::error("Preference store " + path_ + ": could not save at exit; the changes to " + std::to_string(keys) +
               " key(s)" + (cleared ? " and a delete-all" : "") + " since the last save are lost");
}

void PreferenceStore::open() {
    std::error_code ec;
    fs::file_status status = fs::status(path_, ec); // through a link, to what the open would use
    // A missing file can set ec as well, and that is no error here, since the file will be
    // created. Other errors end the attempt.
    if (ec && status.type() != fs::file_type::not_found) {
        Log::error("Preference store: cannot examine " + path_ + " (" + ec.message() + "); " + kMemoryOnly);
        return;
    }
    bool exists = fs::exists(status);
    // Refused before SQLite sees the path, so the handling of a damaged file cannot come to rename
    // a folder or a device.
    if (exists && !fs::is_regular_file(status)) {
        Log::error("Preference store " + path_ + " is " + describe(status.type()) +
                   ", not a regular file; left it alone, " + kMemoryOnly);
        return;
    }
    if (!exists && !ensureFolder()) return;
    // SQLite creates its "-wal" and "-shm" files beside the database, so a writable file in a
    // read-only folder still counts as not writable. For a new file nothing is checked here; a
    // failure to create it comes back from openForWriting.
    bool writable = !exists || (canWrite(path_) && canWrite(folderOf(path_)));
    if (!writable) {
        // At least one of the two checks failed, so if the file itself is writable the folder is
        // the cause.
        readWithoutWriting(canWrite(path_) ? "its folder is read-only" : "the file is read-only");
        return;
    }
    // Has to come before the open: SQLite's recovery drops what lies behind a break in the log, so
    // a copy must be taken first.
    reportUnappliedLog();
    FileProblem problem =
        file_.openForWriting(path_, timing_.openBusyMilliseconds, timing_.commitBusyMilliseconds, values_);
    if (problem) handleProblem(problem);
}

bool PreferenceStore::ensureFolder() {
    fs::path parent = fs::path(path_).parent_path();
    std::error_code ec;
    if (parent.empty() || fs::is_directory(parent, ec)) return true;
    fs::create_directories(parent, ec);
    if (ec) {
        Log::error("Preference store: cannot create the folder of " + path_ + " (" + ec.message() + "); " +
                   kMemoryOnly);
        return false;
    }
    Log::info("Preference store: created the folder " + parent.string() + " for " + path_);
    return true;
}

void PreferenceStore::reportUnappliedLog() const {
    std::string wal = path_ + "-wal";
    WriteAheadLogScan scan = scanWriteAheadLog(wal);
    if (!scan.losesCommits()) return;
    std::string what = scan.headerValid
                           ? std::to_string(scan.commitsLost) + " committed change set(s) behind a damaged frame"
                           : "changes behind a damaged header";
    // copy_file without options fails on an existing target, so the name has to be free, even for
    // two starts within one second.
    std::string copy = freeName(wal + ".damaged-" + timeSuffix());
    std::error_code ec;
    fs::copy_file(wal, copy, ec);
    Log::error("Preference store " + path_ + ": its write-ahead log " + wal + " holds " + what +
               ", which SQLite's recovery drops; " +
               (ec ? "could not keep a copy (" + ec.message() + ")" : "kept a copy at " + copy));
}

// file_ is closed again by the time this runs. Damaged is the one kind that renames the file and
// tries to write a second time.
void PreferenceStore::handleProblem(const FileProblem& problem) {
    switch (problem.kind) {
    case Kind::Damaged: moveAsideAndStartFresh(problem); return;
    case Kind::ReadOnly: readWithoutWriting(problem.message); return;
    case Kind::Busy:
        // values_ is not cleared here: whatever was loaded before the lock was met stays readable.
        Log::error("Preference store " + path_ + " is locked by another process (" + problem.message +
                   "); left it alone and kept what could be read, but " + kMemoryOnly);
        return;
    case Kind::Foreign:
        values_.clear();
        Log::error("Preference store " + path_ + " is not a preference store (" + problem.message +
                   "); left it alone, " + kMemoryOnly);
        return;
    default:
        Log::error("Preference store: cannot use " + path_ + " (" + problem.message + "); left it alone, " +
                   kMemoryOnly);
        return;
    }
}

void PreferenceStore::moveAsideAndStartFresh(const FileProblem& problem) {
    // Drops the old values so that the cache agrees with the empty file about to be created.
    values_.clear();
    std::string aside = moveAside(problem);
    // The failed move is already logged, and the damaged file still occupies the path, so no fresh
    // one can start there.
    if (aside.empty()) return;
    FileProblem fresh =
        file_.openForWriting(path_, timing_.openBusyMilliseconds, timing_.commitBusyMilliseconds, values_);
    if (!fresh) {
        Log::error("Preference store " + path_ + " is damaged (" + problem.message + "); moved it to " + aside +
                   " and started a fresh store");
        return;
    }
    values_.clear();
    Log::error("Preference store " + path_ + " is damaged (" + problem.message + "); moved it to " + aside +
               " but cannot create a fresh one (" + fresh.message + "); " + kMemoryOnly);
}

std::string PreferenceStore::moveAside(const FileProblem& problem) {
    std::string aside = freeName(path_ + ".damaged-" + timeSuffix());
    std::error_code ec;
    // The main file goes first: if this fails, its log and journal still lie beside it under
    // matching names.
    fs::rename(path_, aside, ec);
    if (ec) {
        Log::error("Preference store " + path_ + " is damaged (" + problem.message + ") and could not be moved to " +
                   aside + " (" + ec.message() + "); " + kMemoryOnly);
        return "";
    }
    // SQLite finds these files by the database's name, so they take the new base name and the
    // damaged set stays together.
    renameOrRemove(path_ + "-wal", aside + "-wal");
    renameOrRemove(path_ + "-journal", aside + "-journal");
    // This is only an index to the log, which SQLite can rebuild, so it is not kept.
    fs::remove(path_ + "-shm", ec);
    return aside;
}

// Can follow a failed openForWriting, hence the clearing first. readOnly leaves file_ closed, so
// later changes stay in the cache and are not queued.
void PreferenceStore::readWithoutWriting(const std::string& reason) {
    values_.clear();
    FileProblem problem = file_.readOnly(path_, values_);
    if (problem) {
        values_.clear();
        Log::error("Preference store " + path_ + " cannot be written (" + reason + ") nor read (" + problem.message +
                   "); left it alone, " + kMemoryOnly);
        return;
    }
    std::error_code ec;
    // On error file_size returns the largest value, so "> 0" alone would take a missing log for an
    // unread one. The call must stay on the left, because it sets ec.
    bool unreadLog = fs::file_size(path_ + "-wal", ec) > 0 && !ec;
    Log::error("Preference store " + path_ + " cannot be written (" + reason +
               "); its saved values are shown, but progress made this session will not be saved" +
               (unreadLog ? " (and the newest changes, in " + path_ + "-wal, cannot be read)" : ""));
}

// The parameter's type selects the variant's alternative, with no conversion later: after
// setFloat("v", 3.0f), getInt("v") gives 0, not 3.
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

// Tells an absent key from a stored 0 or "", which the getters cannot.
bool PreferenceStore::hasKey(const std::string& key) const { return values_.count(key) > 0; }

// Queues the key alone, so three writes to one key between saves become one row, holding the last
// value. Without an open file nothing is queued, and pending_ does not grow through a memory-only
// session.
void PreferenceStore::write(const std::string& key, const PreferenceValue& value) {
    values_.insert_or_assign(key, value);
    if (file_.isOpen()) pending_.insert(key);
}

void PreferenceStore::deleteKey(const std::string& key) {
    values_.erase(key);
    // A key that is in pending_ but not in values_ is what tells the save to delete its row. If
    // the key is set again before then, it is written instead.
    if (file_.isOpen()) pending_.insert(key);
}

std::vector<std::string> PreferenceStore::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& entry : values_) out.push_back(entry.first);
    std::sort(out.begin(), out.end());
    return out;
}

void PreferenceStore::deleteAll() {
    values_.clear();
    if (!file_.isOpen()) return;
    // The delete-all is saved first, so only what is written after it is still pending.
    pending_.clear();
    // Stays set until a save succeeds. After deleteAll() and setInt("a", 1), one transaction
    // empties the table and writes "a".
    clearPending_ = true;
}

void PreferenceStore::commit() {
    // checkpointAt_ counts as work too: saved changes may be waiting for their move while nothing
    // new is pending.
    if (!file_.isOpen() || (!hasPendingChanges() && !checkpointAt_)) return;
    commit(realSeconds());
}

void PreferenceStore::commit(double nowSeconds) {
    if (!file_.isOpen()) return;
    // Changes that cannot be saved yet hold back the checkpoint as well. After a failure at 20.0
    // with the default retry time, calls before 21.0 return here without touching the file.
    if (hasPendingChanges() && (nowSeconds < retryAt_ || !save(nowSeconds))) return;
    if (checkpointAt_ && nowSeconds >= *checkpointAt_) moveIntoMainFile(nowSeconds);
}

// Ignores both retryAt_ and checkpointAt_. If the save fails nothing is moved, since the main file
// would still lack the newest changes.
void PreferenceStore::checkpoint() {
    if (!file_.isOpen()) return;
    double now = realSeconds();
    if (hasPendingChanges() && !save(now)) return;
    moveIntoMainFile(now);
}

bool PreferenceStore::save(double nowSeconds) {
    FileProblem failure = file_.write(clearPending_, pending_, values_);
    if (failure) {
        // Logs the first failure of a run only, so a lasting problem does not add a line at each
        // retry. The pending state is left untouched, and the next attempt writes it together with
        // anything newer.
        if (failedSaves_++ == 0)
            Log::error("Preference store " + path_ + ": could not save (" + failure.message +
                       "); the changes are kept and saved with a later commit");
        retryAt_ = nowSeconds + timing_.retrySeconds;
        return false;
    }
    if (failedSaves_ > 0)
        Log::info("Preference store " + path_ + ": saved the changes held back by " + std::to_string(failedSaves_) +
                  " failed commit(s)");
    failedSaves_ = 0;
    pending_.clear();
    clearPending_ = false;
    retryAt_ = std::numeric_limits<double>::lowest();
    // Counts from the first save not yet moved: saves at 10.0, 11.0 and 12.0 with the default
    // delay still give a move at 13.0. Restarting it at each save would put the move off for as
    // long as changes kept coming.
    if (!checkpointAt_) checkpointAt_ = nowSeconds + timing_.checkpointSeconds;
    if (fileChanged_) fileChanged_();
    return true;
}

void PreferenceStore::moveIntoMainFile(double nowSeconds) {
    if (!file_.checkpoint()) {
        checkpointAt_ = nowSeconds + timing_.checkpointSeconds; // a reader held some back
        return;
    }
    // Empty again, so the next save starts a new wait.
    checkpointAt_.reset();
    if (fileChanged_) fileChanged_();
}

std::string PreferenceStore::defaultPath() {
    // XDG asks to ignore a relative XDG_DATA_HOME.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    fs::path base;
    if (dataHome && dataHome[0] == '/') {
        base = dataHome;
    } else {
        const char* home = std::getenv("HOME");
        // An unset or empty HOME falls back to the current folder.
        base = fs::path(home && home[0] ? home : ".") / ".local" / "share";
    }
    return (base / "haulroad" / "prefs.sqlite").string();
}

} // namespace engine
