// What the store does with a path it cannot simply use: it sets aside only a file SQLite
// calls damaged, and leaves everything else exactly as it found it.
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "prefs_fixture.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace {
using engine::LogCapture;
using engine::PreferenceStore;
using engine::PreferenceTiming;
using namespace prefs_fixture;

// The type of what is at the path and, for a file or a folder, everything in it.
std::string snapshot(const std::string& path) {
    std::error_code ec;
    // Looks at the path itself without following a link, so a link is recorded by type alone and
    // its target is not read. A FIFO is likewise not opened, as reading one would block until a
    // writer came.
    fs::file_status status = fs::symlink_status(path, ec);
    std::string text = "type " + std::to_string(static_cast<int>(status.type()));
    if (fs::is_regular_file(status)) text += " bytes " + readBytes(path);
    if (fs::is_directory(status)) {
        std::vector<std::string> entries;
        for (auto& entry : fs::directory_iterator(path))
            entries.push_back(entry.path().filename().string() + "=" + readBytes(entry.path().string()));
        // Directory iteration has no fixed order, so two snapshots of an unchanged folder could
        // differ without the sort.
        std::sort(entries.begin(), entries.end());
        for (auto& entry : entries) text += " " + entry;
    }
    return text;
}

// Leaves a closed store file holding two values. There is no commit call: the values are written
// by the time the store goes out of scope, and the row checks in the tests below rely on that.
void storeProgress(const std::string& path) {
    PreferenceStore store(path);
    store.setInt("Coins", 1400);
    store.setInt("Level0", 3);
}

// One kind of obstacle: `make` puts it at a path where nothing exists yet, and `name` labels
// failures.
struct ThingAtPath {
    const char* name;
    std::function<void(const std::string& path)> make;
};

TEST_F(PrefsFileTest, OnlyADamagedFileIsSetAsideAnythingElseIsLeftAlone) {
    const std::vector<ThingAtPath> things = {
        {"a folder with a file in it",
         [](const std::string& path) {
             fs::create_directories(path);
             writeBytes(path + "/notes.txt", "route notes");
         }},
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"a device node",
         [](const std::string& path) {
             // Only root may make one; a link to the real one is what a user can point at.
             if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) fs::create_symlink("/dev/null", path);
         }},
        {"a prefs table of another layout",
         [](const std::string& path) {
             // A valid database whose table has the right name but the wrong columns, so finding a
             // table called prefs is not enough to accept the file.
             Connection(path).execute("CREATE TABLE prefs (name TEXT, number INTEGER);"
                                      "INSERT INTO prefs VALUES ('Coins', 5)");
         }},
        {"another program's database",
         [](const std::string& path) {
             Connection(path).execute("CREATE TABLE scores (name TEXT, points INTEGER);"
                                      "INSERT INTO scores VALUES ('player', 12)");
         }},
    };
    for (auto& thing : things) {
        SCOPED_TRACE(thing.name);
        std::string path = file("prefs.sqlite");
        thing.make(path);
        // Taken before the store opens and compared after it has closed, so writes made while
        // closing count as well.
        std::string before = snapshot(path);
        {
            LogCapture log;
            PreferenceStore store(path);
            EXPECT_FALSE(store.savesToFile());
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(log.contains(path));
            EXPECT_TRUE(log.contains("memory only"));
            store.setInt("Coins", 1400);
            store.commit();
            // The value survives commit in memory although nothing reaches the path.
            EXPECT_EQ(store.getInt("Coins"), 1400);
        }
        EXPECT_EQ(snapshot(path), before);
        EXPECT_TRUE(damagedFiles().empty());
        // Clears the shared path for the next case; for a link this removes the link and not the
        // device behind it.
        fs::remove_all(path);
    }
}

struct Lock {
    const char* name;
    // Run on a second connection to the store's file; closing it lets go.
    const char* take;
    // What the store can still read while the lock is held.
    int32_t coinsVisible;
};

TEST_F(PrefsFileTest, LockedStoreIsLeftAloneAndPlayGoesOnInMemory) {
    // With a write-ahead log, readers carry on beside a writer, so the saved 1400 can still be
    // read. The second case switches the file to a rollback journal, where an exclusive lock shuts
    // readers out too and the coins fall back to 0.
    const Lock locks[] = {
        {"another writer's transaction", "BEGIN IMMEDIATE; INSERT INTO prefs VALUES ('Other', 1)", 1400},
        {"an exclusive lock on a rollback-journal file", "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE", 0},
    };
    for (auto& lock : locks) {
        SCOPED_TRACE(lock.name);
        std::string path = file("prefs.sqlite");
        storeProgress(path);
        auto holder = std::make_unique<Connection>(path);
        ASSERT_EQ(holder->execute(lock.take), SQLITE_OK);
        {
            LogCapture log;
            PreferenceTiming shortWait;
            // Both locks outlast the store's wait, so a short one keeps the test from sitting
            // through the default.
            shortWait.openBusyMilliseconds = 100;
            PreferenceStore store(path, shortWait);
            EXPECT_FALSE(store.savesToFile());
            EXPECT_EQ(store.getInt("Coins"), lock.coinsVisible);
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(log.contains(path));
            EXPECT_TRUE(log.contains("locked"));
            store.setInt("Coins", 5);
            store.commit();
            EXPECT_EQ(store.getInt("Coins"), 5);
        }
        // Closing the connection rolls back its open transaction, so the 'Other' row vanishes. It
        // has to happen before the rows are read, since the exclusive lock would block that read
        // as well.
        holder.reset();
        EXPECT_EQ(rowsOf(path), (std::map<std::string, std::string>{{"Coins", "int:1400"}, {"Level0", "int:3"}}));
        EXPECT_TRUE(damagedFiles().empty());
        // The side files go too, so that no old log lies beside the next case's new database.
        // Removing a file that does not exist is not an error here.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(path + suffix);
    }
}

TEST_F(PrefsFileTest, StoreWaitsForALockThatIsReleasedSoon) {
    std::string path = file("prefs.sqlite");
    storeProgress(path);
    Connection holder(path);
    // The lock is taken before the thread starts, so the store is sure to find the file locked
    // unless the 150 ms have already passed.
    ASSERT_EQ(holder.execute("BEGIN IMMEDIATE"), SQLITE_OK);
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        holder.execute("COMMIT");
    });
    LogCapture log;
    PreferenceStore store(path); // waits up to its default of a few seconds
    // The thread uses `holder` by reference and must end before that connection is closed.
    releaser.join();
    EXPECT_TRUE(store.savesToFile());
    EXPECT_TRUE(log.lines().empty());
    store.setInt("Coins", 1500);
    store.commit();
    EXPECT_EQ(rowsOf(path)["Coins"], "int:1500");
}

// Serves as both user id and group id.
constexpr uid_t kNobody = 65534;

// Runs `observe` where file permissions hold. They do not stop root, so as root it runs
// in a child process that first becomes the unprivileged user "nobody" and hands its
// lines back through a pipe. Empty when that user cannot be taken.
std::optional<std::vector<std::string>> observeWithoutRoot(const std::function<std::vector<std::string>()>& observe) {
    if (geteuid() != 0) return observe();
    int channel[2];
    if (pipe(channel) != 0) return std::nullopt;
    pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        close(channel[0]);
        // Groups go first: once the user id is given up, the process may no longer change them.
        // `_exit` leaves without running the exit handlers and buffer flushes copied from the
        // parent.
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
        std::string text;
        for (auto& line : observe()) text += line + "\n";
        // A short write counts as failure, so the parent does not take half a report for a whole
        // one.
        bool sent = write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        _exit(sent ? 0 : 3);
    }
    // The parent must drop its own copy of the write end, or the read loop below would never see
    // the end of the data.
    close(channel[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(channel[0]);
    int status = 0;
    // Waits only after the pipe is drained. The other way round, a child with more text than the
    // pipe holds would block in write while the parent blocked here.
    waitpid(child, &status, 0);
    // Exit codes 2 and 3 and death by a signal all come back as no result.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    std::vector<std::string> lines;
    // Each line ends in a newline, so "a\nb\n" gives "a" and "b"; text after the last newline
    // would be dropped.
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// One mix of file and folder permissions, with the coins the store should show under it and a
// phrase its single log line must contain.
struct Permissions {
    const char* name;
    fs::perms file;
    fs::perms folder;
    int32_t coinsShown;
    const char* said;
};

TEST_F(PrefsFileTest, ReadOnlyStoreIsReadAndNeverChanged) {
    using fs::perms;
    const perms readOnly = perms::owner_read | perms::group_read | perms::others_read;
    const perms readWrite = readOnly | perms::owner_write | perms::group_write | perms::others_write;
    // A folder needs the execute bit to be passed through; without it the file inside could not be
    // reached at all.
    const perms readOnlyFolder = readOnly | perms::owner_exec | perms::group_exec | perms::others_exec;
    const perms openFolder = perms::all;
    const Permissions cases[] = {
        {"read-only file", readOnly, openFolder, 1400, "will not be saved"},
        {"read-only file in a read-only folder", readOnly, readOnlyFolder, 1400, "will not be saved"},
        {"writable file in a read-only folder", readWrite, readOnlyFolder, 1400, "will not be saved"},
        {"unreadable file", perms::none, openFolder, 0, "memory only"},
    };
    // The scratch folder is created for its owner alone, so the child running as nobody could not
    // enter it. The owner's write bit stays because each case makes a folder inside.
    fs::permissions(dir_, readOnlyFolder | perms::owner_write); // others may pass through
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path folder = dir_ / c.name;
        std::string path = (folder / "prefs.sqlite").string();
        storeProgress(path);
        // Taken while the file is still readable; with its permissions gone, the contents could
        // read as empty.
        std::string before = snapshot(folder.string());
        fs::permissions(path, c.file);
        fs::permissions(folder, c.folder);

        auto seen = observeWithoutRoot([&] {
            LogCapture log;
            PreferenceStore store(path);
            std::vector<std::string> lines = {"coins " + std::to_string(store.getInt("Coins")),
                                              "saves " + std::to_string(store.savesToFile())};
            store.setInt("Coins", 5);
            store.commit();
            lines.push_back("after " + std::to_string(store.getInt("Coins")));
            for (auto& line : log.lines()) lines.push_back(line);
            return lines;
        });
        // Access is restored before the skip and the checks, so the second snapshot can read what
        // the first one read.
        fs::permissions(folder, perms::all);
        fs::permissions(path, readWrite);
        if (!seen) GTEST_SKIP() << "running as root, and cannot become the user nobody for whom permissions hold";

        // Three lines of its own plus one from the log. The check stops the test here because the
        // indexes below need all four.
        ASSERT_EQ(seen->size(), 4u) << "expected one log line";
        EXPECT_EQ((*seen)[0], "coins " + std::to_string(c.coinsShown));
        EXPECT_EQ((*seen)[1], "saves 0");
        EXPECT_EQ((*seen)[2], "after 5");
        EXPECT_NE((*seen)[3].find(path), std::string::npos) << (*seen)[3];
        EXPECT_NE((*seen)[3].find(c.said), std::string::npos) << (*seen)[3];
        // The snapshot covers the whole folder, so a leftover log or journal file beside the store
        // would fail this too.
        EXPECT_EQ(snapshot(folder.string()), before) << "the store or its folder was changed";

        LogCapture log;
        PreferenceStore writableAgain(path);
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(writableAgain.getInt("Coins"), 1400);
    }
}

// Changes the working folder for a scope. It belongs to the whole process, so it is put back on
// exit; `previous_` is read before the change is made.
class CurrentFolder {
public:
    explicit CurrentFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
    ~CurrentFolder() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

TEST_F(PrefsFileTest, PathsThatLookLikeUrisAreFileNames) {
    // SQLite can read names like these as URIs, and the first would then open a database in memory
    // and leave no file. They are passed as relative names because a folder in front would hide
    // the "file:" prefix.
    for (const char* name : {"file:x?mode=memory", "file:prefs.sqlite"}) {
        SCOPED_TRACE(name);
        CurrentFolder inScratch(dir_);
        {
            PreferenceStore store(name);
            EXPECT_TRUE(store.savesToFile());
            store.setInt("Coins", 1400);
        }
        EXPECT_TRUE(fs::is_regular_file(dir_ / name));
        EXPECT_EQ(rowsOf((dir_ / name).string())["Coins"], "int:1400");
        PreferenceStore reopened(name);
        EXPECT_EQ(reopened.getInt("Coins"), 1400);
    }
}

TEST_F(PrefsFileTest, MissingFoldersAreCreatedAndSaidSo) {
    struct Case {
        const char* name;
        std::function<std::string()> path;
    };
    // Points the default path into the scratch folder, so the first-run case does not touch the
    // user's own data. It must be set before `defaultPath` is called in the loop.
    EnvironmentVariable dataHome("XDG_DATA_HOME", file("data home").c_str());
    const Case cases[] = {
        {"nested folders", [this] { return file("a/b/prefs.sqlite"); }},
        {"first run at the default path", [] { return PreferenceStore::defaultPath(); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = c.path();
        std::string folder = fs::path(path).parent_path().string();
        {
            LogCapture log;
            PreferenceStore store(path);
            EXPECT_TRUE(store.savesToFile());
            EXPECT_TRUE(fs::is_directory(folder));
            // Two levels are missing for "a/b", yet one line is expected, naming the innermost
            // folder.
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(log.contains("created the folder " + folder));
            store.setInt("Coins", 1400);
        }
        LogCapture log;
        PreferenceStore reopened(path);
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(reopened.getInt("Coins"), 1400);
    }
}

} // namespace
