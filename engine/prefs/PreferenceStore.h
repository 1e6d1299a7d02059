#pragma once
#include "engine/prefs/PreferenceFile.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// How long the store waits for its file, and how soon it writes. Real (wall-clock) time.
struct PreferenceTiming {
    // For another process's write lock when the store opens.
    int openBusyMilliseconds = 3000;
    // For it at a frame's commit: a held lock must not stall the frames.
    int commitBusyMilliseconds = 10;
    // After a commit failed, the next attempt waits this long.
    double retrySeconds = 1.0;
    // Committed changes reach the main file (out of the write-ahead log) this long after
    // the first of them was committed.
    double checkpointSeconds = 3.0;
};

// The player's progress and settings: a flat map from string keys to one int, float or
// string each. Reads come from a cache loaded at open; writes go to the cache and are
// saved in one SQLite transaction by commit(), once per frame, so a crash after a
// finished frame loses nothing. Main thread only.
class PreferenceStore {
public:
    // ":memory:" or "" keeps everything in memory (tests). Otherwise `path` is a plain file
    // name (never an SQLite URI), created with its folders when absent. A regular file
    // that SQLite finds damaged is moved aside to "<path>.damaged-<unix time>" and a fresh
    // store starts. Anything else that keeps the file from being used (not a regular file,
    // another program's database, locked by another process, read-only, unreadable) is
    // left as it is: the store keeps this session's changes in memory, shows whatever it
    // could read, and logs one line saying so.
    explicit PreferenceStore(const std::string& path, PreferenceTiming timing = {});
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // A key holds one value of one type; writing another type replaces it, and reading
    // through another type gives that type's absent value (0, 0.0f, "").
    void setInt(const std::string& key, int32_t value);
    int32_t getInt(const std::string& key) const;
    void setFloat(const std::string& key, float value);
    float getFloat(const std::string& key) const;
    void setString(const std::string& key, const std::string& value);
    std::string getString(const std::string& key) const;
    bool hasKey(const std::string& key) const;
    void deleteKey(const std::string& key);
    void deleteAll();
    // Every key held, in key order (a developer clear-all says what it removed).
    std::vector<std::string> keys() const;

    // Saves every change since the last successful save; the world calls it at the end of
    // every frame. A failed save keeps the changes for the next attempt (one `retrySeconds`
    // later), which writes them all, in order. Also moves committed changes into the main
    // file once they are `checkpointSeconds` old. Costs nothing when there is nothing to do.
    void commit();
    // The same at a given real time in seconds (a steady clock; tests).
    void commit(double nowSeconds);
    // Saves now and moves every committed change into the main file, so that the file
    // alone holds the progress: for safe moments such as scene loads.
    void checkpoint();

    // Called after each successful save and each move into the main file: the file changed.
    // The browser build copies the file to its lasting storage then.
    void setFileChangedListener(std::function<void()> listener) { fileChanged_ = std::move(listener); }

    // False when this session's changes live in memory only.
    bool savesToFile() const { return file_.isOpen(); }
    const std::string& path() const { return path_; }
    // $XDG_DATA_HOME/haulroad/prefs.sqlite, else ~/.local/share/haulroad/prefs.sqlite.
    static std::string defaultPath();

private:
    template <class T>
    const T* find(const std::string& key) const {
        auto found = values_.find(key);
        return found == values_.end() ? nullptr : std::get_if<T>(&found->second);
    }

    void open();
    // False (and logged) when the folder could not be made.
    bool ensureFolder();
    void reportUnappliedLog() const;
    void handleProblem(const FileProblem& problem);
    void moveAsideAndStartFresh(const FileProblem& problem);
    void readWithoutWriting(const std::string& reason);
    // Returns the new name of the damaged file, or "" when it could not be moved.
    std::string moveAside(const FileProblem& problem);

    void write(const std::string& key, const PreferenceValue& value);
    bool hasPendingChanges() const { return clearPending_ || !pending_.empty(); }
    bool save(double nowSeconds);
    void moveIntoMainFile(double nowSeconds);

    std::string path_;
    PreferenceTiming timing_;
    PreferenceValues values_;
    // Closed when the store lives in memory only.
    PreferenceFile file_;
    // Changes not yet saved: every key written or deleted since, after a delete-all when
    // `clearPending_`. The cache holds what each key must become.
    PreferenceKeys pending_;
    bool clearPending_ = false;
    int failedSaves_ = 0;
    double retryAt_ = std::numeric_limits<double>::lowest();
    std::optional<double> checkpointAt_;
    std::function<void()> fileChanged_;
};

} // namespace engine
