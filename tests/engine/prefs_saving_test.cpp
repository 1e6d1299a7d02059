// When the store's changes reach the disk: failed commits are kept and written later,
// committed changes move from the write-ahead log into the main file, and a write-ahead
// log that SQLite's recovery would drop is reported.
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "prefs_fixture.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <memory>

namespace {
using engine::LogCapture;
using engine::PreferenceStore;
using namespace prefs_fixture;
using Rows = std::map<std::string, std::string>;

// Makes the store's commits fail for real while it lasts.
class CommitFailure {
public:
    // The test holds these objects through unique_ptr<CommitFailure>, so deleting one must run the
    // derived destructor: that destroys holder_ and releases the lock, without which the final
    // commit would fail too.
    virtual ~CommitFailure() = default;
    // A failure that lasts as long as its object needs no override. FilesMayNotGrow overrides this
    // because its limit may cover nothing but the commit itself.
    virtual void commit(PreferenceStore& store, double now) { store.commit(now); }
};

// Another connection holds the write lock.
class LockHeldElsewhere : public CommitFailure {
public:
    // IMMEDIATE takes the write lock at once. A plain BEGIN would take no lock until its first
    // write, and the store's commits would go through.
    explicit LockHeldElsewhere(const std::string& path) : holder_(path) { holder_.execute("BEGIN IMMEDIATE"); }

private:
    Connection holder_;
};

// The disk is full: no file of this process may grow during the commit.
class FilesMayNotGrow : public CommitFailure {
public:
    explicit FilesMayNotGrow(const std::string& path) : log_(path + "-wal") {}
    void commit(PreferenceStore& store, double now) override {
        rlimit previous{};
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit tight = previous;
        // With the limit at the log's present size, a write that would extend the log fails, as on
        // a full disk. The size is read anew for each commit, and file_size throws if the log does
        // not exist yet, so a commit must have created it. Lowering just the soft limit lets an
        // ordinary process raise it again.
        tight.rlim_cur = static_cast<rlim_t>(fs::file_size(log_));
        // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that
        // SQLite can report, so this must come before the limit is lowered.
        auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &tight);
        store.commit(now);
        // The limit covers the whole process, including test output sent to a file, so it is
        // lifted straight after the commit and before the signal gets its old handler back.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    std::string log_;
};

struct FailureCause {
    const char* name;
    // Starts the failure for the store at `path`; destroying the returned object ends it.
    std::function<std::unique_ptr<CommitFailure>(const std::string& path)> begin;
};

struct Sequence {
    const char* name;
    // Seeded through setInt after cutting four characters, so each value must have the form
    // "int:N": "int:12" becomes 12.
    Rows before;
    // One entry per frame, each ending in a commit that fails.
    std::vector<std::function<void(PreferenceStore&)>> frames;
    Rows after;
};

TEST_F(PrefsFileTest, FailedCommitsAreWrittenInOrderByTheNextOneThatSucceeds) {
    const FailureCause causes[] = {
        {"another process holds the lock", [](const std::string& path) { return std::make_unique<LockHeldElsewhere>(path); }},
        {"the disk is full", [](const std::string& path) { return std::make_unique<FilesMayNotGrow>(path); }},
    };
    // The expected rows follow from replaying the frames in order. In the first sequence Coins
    // goes 100, then 200, and Truck1 is set and deleted within one frame, so it leaves no row. In
    // the second, deleteAll removes Keep, levelslide2 and the Coins of 100, while the later Coins
    // of 1400 stays.
    const std::vector<Sequence> sequences = {
        {"writes, rewrites and deletions",
         {{"Keep", "int:1"}, {"Gone", "int:2"}},
         {[](PreferenceStore& s) { s.setInt("Coins", 100); s.setInt("Level0", 3); },
          [](PreferenceStore& s) { s.setInt("Coins", 200); s.deleteKey("Gone"); },
          [](PreferenceStore& s) { s.setInt("Truck1", 3); s.deleteKey("Truck1"); s.setFloat("Minutes0", 1.5f); }},
         {{"Keep", "int:1"}, {"Coins", "int:200"}, {"Level0", "int:3"}, {"Minutes0", "float:1.5"}}},
        {"a delete-all in the middle",
         {{"Keep", "int:1"}},
         {[](PreferenceStore& s) { s.setInt("Coins", 100); s.setString("levelslide2", "unlocked"); },
          [](PreferenceStore& s) { s.deleteAll(); s.setInt("FirstRun", 3); },
          [](PreferenceStore& s) { s.setInt("Coins", 1400); }},
         {{"FirstRun", "int:3"}, {"Coins", "int:1400"}}},
    };
    for (auto& cause : causes) {
        for (auto& sequence : sequences) {
            SCOPED_TRACE(std::string(cause.name) + ", " + sequence.name);
            std::string path = file("prefs.sqlite");
            PreferenceStore store(path);
            for (auto& [key, value] : sequence.before) store.setInt(key, std::stoi(value.substr(4)));
            // Gives the failing commits a known state to leave untouched, and creates the log
            // whose size FilesMayNotGrow reads.
            store.commit(0.0);
            ASSERT_EQ(rowsOf(path), sequence.before);

            LogCapture log;
            double now = 0.0;
            {
                // Begun after the seed is committed, and ended by this block before the rows are
                // read and the last commit runs.
                auto failure = cause.begin(path);
                for (auto& frame : sequence.frames) {
                    frame(store);
                    // Time is passed in rather than waited for: the failing commits run at 10, 20
                    // and 30, the successful one at 40.
                    failure->commit(store, now += 10.0);
                }
            }
            // Without this check the test would also pass if the commits had simply worked.
            ASSERT_EQ(rowsOf(path), sequence.before) << "the commits did not fail";
            // Three commits in a row fail, yet the log gets one line.
            EXPECT_EQ(log.count("could not save"), 1u);

            // No change is made since the last failed frame, so what this writes is entirely what
            // the store kept.
            store.commit(now += 10.0);
            EXPECT_EQ(rowsOf(path), sequence.after);
            // Both causes and both sequences use the same path, so the next run must find no files
            // there.
            for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path + suffix);
        }
    }
}

struct AfterCommit {
    const char* name;
    std::function<void(PreferenceStore&)> then;
    bool inMainFile;
};

TEST_F(PrefsFileTest, CommittedChangesReachTheMainFileSoonAfter) {
    // At 1.0 the move is not yet due and at 3.5 it is, so the delay lies between them.
    // checkpoint() does not wait for it.
    const AfterCommit cases[] = {
        {"nothing else", [](PreferenceStore&) {}, false},
        {"a frame a second later", [](PreferenceStore& s) { s.commit(1.0); }, false},
        {"a frame after the checkpoint delay", [](PreferenceStore& s) { s.commit(3.5); }, true},
        {"a checkpoint", [](PreferenceStore& s) { s.checkpoint(); }, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = file(std::string(c.name) + "/prefs.sqlite");
        PreferenceStore store(path);
        store.setString("levelslide4", "unlocked");
        store.commit(0.0);
        c.then(store);
        EXPECT_EQ(rowsOfMainFileAlone(path).count("levelslide4"), c.inMainFile ? 1u : 0u);
        // An ordinary connection reads the log as well, so the row shows in all four cases, moved
        // or not.
        EXPECT_EQ(rowsOf(path)["levelslide4"], "string:unlocked");
    }
}

struct LogDamage {
    const char* name;
    std::function<void(const std::string& wal)> apply;
    bool reported;
};

TEST_F(PrefsFileTest, WriteAheadLogThatRecoveryDropsIsReported) {
    // SQLite's log starts with a 32-byte header, then a 24-byte header before the first page, so
    // page data begins at byte 56. The damage at 300 bytes further lands inside that page, which
    // the frame's checksum covers.
    constexpr std::streamoff kFirstFramePage = 32 + 24;
    const LogDamage damages[] = {
        {"none", [](const std::string&) {}, false},
        {"a changed byte in its first frame",
         [](const std::string& wal) { writeBytes(wal, "\x5a\xa5", kFirstFramePage + 300); }, true},
        {"a damaged header", [](const std::string& wal) { writeBytes(wal, "\x5a\xa5", 16); }, true},
        {"its last frame cut short",
         [](const std::string& wal) { fs::resize_file(wal, fs::file_size(wal) - 100); }, false},
    };
    for (auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        fs::path image = dir_ / damage.name;
        std::string path = file("prefs.sqlite");
        {
            PreferenceStore store(path);
            store.setInt("Coins", 1400);
            // Puts Coins in the main file, where it must survive the loss of the log. The levels
            // that follow are committed at 0.0, 0.1 and 0.2, too close together for a move, so
            // they stay in the log.
            store.checkpoint();
            for (int level = 0; level < 3; ++level) {
                store.setInt("Level" + std::to_string(level), 3);
                store.commit(level * 0.1);
            }
            // What a crash would leave on disk: the main file and its log.
            fs::create_directories(image);
            // Copied while the store is open, since closing the last connection normally moves the
            // log into the main file and deletes it.
            fs::copy_file(path, image / "prefs.sqlite");
            fs::copy_file(path + "-wal", image / "prefs.sqlite-wal");
        }
        std::string imagePath = (image / "prefs.sqlite").string();
        std::string wal = imagePath + "-wal";
        damage.apply(wal);
        // Read before the store opens the image, because opening may change the log.
        std::string damagedLog = readBytes(wal);

        LogCapture log;
        PreferenceStore store(imagePath);
        EXPECT_EQ(store.getInt("Coins"), 1400);
        std::vector<std::string> copies;
        for (auto& entry : fs::directory_iterator(image))
            if (entry.path().filename().string().rfind("prefs.sqlite-wal.damaged-", 0) == 0)
                copies.push_back(entry.path().string());
        if (damage.reported) {
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(log.contains(wal));
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_TRUE(readBytes(copies[0]) == damagedLog) << "the copy is not the log as it was found";
        } else {
            // The message is evaluated only on failure, when there is a first line to show.
            EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
            EXPECT_TRUE(copies.empty());
            // Level1 was in the second of three commits, so cutting the last frame short cannot
            // take it away.
            EXPECT_EQ(store.getInt("Level1"), 3);
        }
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path + suffix);
    }
}

} // namespace

// The browser build copies the file to lasting storage when told it changed: it must hear of
// every save and every move into the main file, each time with the change already in the file,
// and of nothing that did not reach it.
TEST_F(PrefsFileTest, FileChangedListenerHearsEachSaveAndMoveWithTheChangeInTheFile) {
    const std::string path = file("prefs.sqlite");
    PreferenceStore store(path);
    int heard = 0;
    std::string coinsWhenHeard;
    bool inMainFileWhenHeard = false;
    // Reads through separate connections, so it sees what is in the files at the moment of the
    // call and not what the store holds in memory.
    store.setFileChangedListener([&] {
        ++heard;
        coinsWhenHeard = rowsOf(path)["Coins"];
        inMainFileWhenHeard = rowsOfMainFileAlone(path).count("Coins") == 1;
    });

    store.setInt("Coins", 5);
    store.commit(0.0);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(coinsWhenHeard, "int:5");

    store.commit(1.0); // nothing new, and the move into the main file is not due
    EXPECT_EQ(heard, 1);

    {
        LockHeldElsewhere lock(path);
        store.setInt("Coins", 6);
        store.commit(2.0);
    }
    EXPECT_EQ(heard, 1) << "a failed save was reported as a change";

    store.commit(3.5); // the retry saves, then the move into the main file is due
    // One call from the first save, one from the retry and one from the move make three. The
    // values checked below come from the last of them.
    EXPECT_EQ(heard, 3);
    EXPECT_EQ(coinsWhenHeard, "int:6");
    EXPECT_TRUE(inMainFileWhenHeard);
}
