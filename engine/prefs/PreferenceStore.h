#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The player's progress and settings: a flat map from string keys to one int, float or
// string each. Reads come from a cache loaded at open; writes go to the cache and into an
// SQLite transaction that commit() closes once per frame, so a crash after a finished
// frame loses nothing. Main thread only.
class PreferenceStore {
public:
    // ":memory:" or "" keeps everything in memory (tests). Otherwise opens or creates the
    // SQLite file and its folders; a damaged or unreadable file is moved aside to
    // "<path>.damaged-<unix time>" and a fresh store starts.
    explicit PreferenceStore(const std::string& path);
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

    // Makes every write since the last commit durable; the world calls it at the end of
    // every frame. Costs nothing when the frame wrote nothing.
    void commit();

    const std::string& path() const { return path_; }
    // $XDG_DATA_HOME/haulroad/prefs.sqlite, else ~/.local/share/haulroad/prefs.sqlite.
    static std::string defaultPath();

private:
    using Value = std::variant<int32_t, float, std::string>;
    struct DatabaseCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    template <class T>
    const T* find(const std::string& key) const {
        auto found = values_.find(key);
        return found == values_.end() ? nullptr : std::get_if<T>(&found->second);
    }

    void openOrRecover();
    // Empty on success, else what is wrong with the file.
    std::string openFile();
    std::string ensureTable();
    std::string loadValues();
    std::string useWriteAheadLog();
    std::string prepareStatements();
    void closeFile();
    // Returns the new name of the damaged file, or "" when it could not be moved.
    std::string moveAside(const std::string& problem);

    void write(const std::string& key, const Value& value);
    void beginFrameTransaction();
    // Steps a statement once; logs what failed, naming the key when there is one.
    bool run(sqlite3_stmt* statement, const char* what, const std::string* key = nullptr);
    std::string lastError() const;

    std::string path_;
    std::unordered_map<std::string, Value> values_;
    // Null when the store lives in memory only.
    Database db_;
    Statement begin_, commit_, rollback_, upsert_, erase_, eraseAll_;
    bool inTransaction_ = false;
};

} // namespace engine
