#pragma once
// Shared pieces of the preference store tests: a scratch folder, raw file access and a
// second SQLite connection that looks at the store's file the way another program would.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace prefs_fixture {
namespace fs = std::filesystem;

class PrefsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/haulroad-prefs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // Folders a test made read-only must be writable again to be removed.
        std::error_code ec;
        for (auto& entry : fs::recursive_directory_iterator(dir_, ec))
            if (entry.is_directory() && !entry.is_symlink())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_);
    }

    std::string file(const std::string& name) const { return (dir_ / name).string(); }

    // Entries of the scratch folder whose name begins with `prefix`.
    std::vector<std::string> filesStartingWith(const std::string& prefix) const {
        std::vector<std::string> found;
        for (auto& entry : fs::directory_iterator(dir_))
            if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path().string());
        return found;
    }
    std::vector<std::string> damagedFiles() const { return filesStartingWith("prefs.sqlite.damaged-"); }

    fs::path dir_;
};

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, const std::string& bytes, std::streamoff offset = -1) {
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out |
                               (offset < 0 ? std::ios::trunc : std::ios::openmode{}));
    if (offset >= 0) out.seekp(offset);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A plain SQLite connection of its own, as another process would hold.
class Connection {
public:
    explicit Connection(const std::string& path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
        sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    }
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // SQLite's result code.
    int execute(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

    // Every row of the prefs table, each value as "<storage class>:<text>", e.g. "int:3".
    std::map<std::string, std::string> rows() {
        std::map<std::string, std::string> found;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT key, typeof(value), value FROM prefs", -1, &statement, nullptr) != SQLITE_OK)
            return {{"<error>", sqlite3_errmsg(db_)}};
        while (sqlite3_step(statement) == SQLITE_ROW) {
            auto text = [&](int column) {
                auto chars = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
                return std::string(chars ? chars : "", static_cast<size_t>(sqlite3_column_bytes(statement, column)));
            };
            std::string type = text(1);
            found[text(0)] = (type == "integer" ? "int" : type == "real" ? "float" : type == "text" ? "string" : type) +
                             ":" + text(2);
        }
        sqlite3_finalize(statement);
        return found;
    }

    sqlite3* get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

inline std::map<std::string, std::string> rowsOf(const std::string& path) { return Connection(path).rows(); }

// The rows the main database file holds by itself, without its write-ahead log: what is
// left when the log is lost.
inline std::map<std::string, std::string> rowsOfMainFileAlone(const std::string& path) {
    fs::path copyFolder = fs::path(path).parent_path() / "main-file-alone";
    fs::remove_all(copyFolder);
    fs::create_directories(copyFolder);
    std::string copy = (copyFolder / "copy.sqlite").string();
    fs::copy_file(path, copy);
    auto rows = rowsOf(copy);
    fs::remove_all(copyFolder);
    return rows;
}

// Sets (or, given null, unsets) an environment variable for the scope.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvironmentVariable() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace prefs_fixture
