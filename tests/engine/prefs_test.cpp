/*
 * Checks what the preference store returns for typed values, what survives closing, killing and
 * damage, and where its file goes by default. Most tests write through one store, let its scope
 * end, and open a second one on the same path, so what they read has come from disk. One table of
 * typed cases drives both the in-memory and the reopening test. The kill test writes from a forked
 * child that reports its commits through a pipe, and the damage test overwrites a closed file
 * before opening it again. Log lines are captured around an opening to check both that trouble is
 * reported and that a healthy file causes no report.
 */
#include "engine/prefs/PreferenceStore.h"

#include "engine/core/Log.h"
#include "prefs_fixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;
using engine::LogCapture;
using engine::PreferenceStore;
using namespace prefs_fixture;

// The fixed seed gives the same bytes in each run, so a failure can be repeated.
std::string garbage(size_t size) {
    std::mt19937 random(1234);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xff);
    return bytes;
}

// Returns "ok" for a sound file, otherwise SQLite's first complaint. If the file cannot be opened
// or read, no row arrives and the initial text is returned. Opening read-only keeps the check from
// creating a missing file.
std::string integrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    std::string result = "cannot prepare";
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    // The text belongs to the statement, so it was copied into `result` first. The statement must
    // go before the connection, which sqlite3_close refuses to close while one is left.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}

struct ExpectedRead {
    int32_t i;
    float f;
    std::string s;
    // Kept apart from the values because a stored 0 or "" reads the same as an absent key.
    bool present;
};

// Asks all three getters for the same key. A value is expected back only in the type last written;
// the other two give their defaults, so the string "430" reads as 0 and 0.0.
void expectReads(const PreferenceStore& store, const std::string& key, const ExpectedRead& expected) {
    EXPECT_EQ(store.getInt(key), expected.i);
    EXPECT_EQ(store.getFloat(key), expected.f);
    EXPECT_EQ(store.getString(key), expected.s);
    EXPECT_EQ(store.hasKey(key), expected.present);
}

struct TypeCase {
    const char* name;
    std::function<void(PreferenceStore&)> write;
    ExpectedRead expected;
};

// Built on the first call and shared by the in-memory and the reopening test, so both must give
// the same reads. The last case writes "K" and reads "k", which must stay absent.
const std::vector<TypeCase>& typeCases() {
    static const std::vector<TypeCase> cases = {
        {"absent", [](PreferenceStore&) {}, {0, 0.0f, "", false}},
        {"int", [](PreferenceStore& s) { s.setInt("k", -7); }, {-7, 0.0f, "", true}},
        {"float", [](PreferenceStore& s) { s.setFloat("k", 2.5f); }, {0, 2.5f, "", true}},
        {"string", [](PreferenceStore& s) { s.setString("k", "unlocked"); }, {0, 0.0f, "unlocked", true}},
        {"empty string", [](PreferenceStore& s) { s.setString("k", ""); }, {0, 0.0f, "", true}},
        {"zero int", [](PreferenceStore& s) { s.setInt("k", 0); }, {0, 0.0f, "", true}},
        {"int replaced by float", [](PreferenceStore& s) { s.setInt("k", 3); s.setFloat("k", 0.25f); },
         {0, 0.25f, "", true}},
        {"float replaced by string", [](PreferenceStore& s) { s.setFloat("k", 430.0f); s.setString("k", "430"); },
         {0, 0.0f, "430", true}},
        {"string replaced by int", [](PreferenceStore& s) { s.setString("k", "x"); s.setInt("k", 3); },
         {3, 0.0f, "", true}},
        {"int rewritten", [](PreferenceStore& s) { s.setInt("k", 1); s.setInt("k", 2); }, {2, 0.0f, "", true}},
        {"deleted", [](PreferenceStore& s) { s.setInt("k", 5); s.deleteKey("k"); }, {0, 0.0f, "", false}},
        {"other key written", [](PreferenceStore& s) { s.setInt("K", 5); }, {0, 0.0f, "", false}},
    };
    return cases;
}

TEST(PreferenceStoreTest, TypedReadsInMemory) {
    for (auto& c : typeCases()) {
        SCOPED_TRACE(c.name);
        // SQLite's name for a database without a file; each connection gets its own, so no case
        // sees another's key.
        PreferenceStore store(":memory:");
        c.write(store);
        expectReads(store, "k", c.expected);
    }
}

TEST_F(PrefsFileTest, TypedReadsSurviveReopen) {
    for (auto& c : typeCases()) {
        SCOPED_TRACE(c.name);
        // A folder per case keeps one case's rows out of the next.
        std::string path = file(std::string("cases/") + c.name + "/prefs.sqlite");
        {
            PreferenceStore store(path);
            c.write(store);
            store.commit();
            // Reading before closing as well shows that the commit itself changes nothing the
            // caller sees.
            expectReads(store, "k", c.expected);
        }
        PreferenceStore reopened(path);
        expectReads(reopened, "k", c.expected);
    }
}

TEST_F(PrefsFileTest, ValuesComeBackExactly) {
    // Values that a detour through short decimal text or a loose comparison would lose: 0.1 and
    // 1/3 have no exact binary form, -0.0 equals 0.0, and 16777216 is 2^24, beyond which a float
    // skips whole numbers.
    const std::vector<float> floats = {0.1f,
                                       -0.0f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::lowest(),
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       16777216.0f,
                                       1.0f / 3.0f};
    const std::vector<int32_t> ints = {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 3};
    // The explicit length 3 keeps the bytes after the NUL, where a plain literal would end at "a".
    // The key with SQL in it must be stored as data, and an empty key is as valid as an empty
    // value.
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"text", "unlocked"},
        {"nul inside", std::string("a\0b", 3)},
        {"utf-8", "gr\xc3\xbc\xc3\x9f"},
        {"x'); DROP TABLE prefs; --", "quoted ' \" key"},
        {"", "empty key"},
        {"long", std::string(100000, 'z')},
    };
    std::string path = file("nested/folders/prefs.sqlite");
    {
        PreferenceStore store(path);
        for (size_t n = 0; n < floats.size(); ++n) store.setFloat("f" + std::to_string(n), floats[n]);
        store.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
        for (size_t n = 0; n < ints.size(); ++n) store.setInt("i" + std::to_string(n), ints[n]);
        for (auto& [key, value] : strings) store.setString(key, value);
        store.setInt("truck", 2);
        store.setInt("Truck", 3);
        // No commit: closing the store must commit the last frame.
    }
    PreferenceStore store(path);
    for (size_t n = 0; n < floats.size(); ++n) {
        float read = store.getFloat("f" + std::to_string(n));
        // Compares bits because == would accept 0.0 for -0.0.
        EXPECT_EQ(std::memcmp(&read, &floats[n], sizeof read), 0) << floats[n] << " came back as " << read;
    }
    // NaN equals nothing, itself included, so it is stored apart from the list and tested by kind.
    EXPECT_TRUE(std::isnan(store.getFloat("nan")));
    for (size_t n = 0; n < ints.size(); ++n) EXPECT_EQ(store.getInt("i" + std::to_string(n)), ints[n]);
    for (auto& [key, value] : strings) EXPECT_EQ(store.getString(key), value) << key;
    // Keys differing only in case are separate rows; folding them would leave one value for both.
    EXPECT_EQ(store.getInt("truck"), 2);
    EXPECT_EQ(store.getInt("Truck"), 3);
}

TEST_F(PrefsFileTest, DeletionsPersist) {
    std::string path = file("prefs.sqlite");
    {
        PreferenceStore store(path);
        store.setInt("Coins", 1400);
        store.setInt("Level0", 3);
        store.setString("levelslide2", "unlocked");
    }
    {
        PreferenceStore store(path);
        store.deleteKey("Level0");
        // Deleting a key that does not exist must neither fail nor stop the other deletion from
        // being saved.
        store.deleteKey("never written");
    }
    {
        PreferenceStore store(path);
        EXPECT_FALSE(store.hasKey("Level0"));
        EXPECT_EQ(store.getInt("Coins"), 1400);
        EXPECT_EQ(store.getString("levelslide2"), "unlocked");
        store.deleteAll();
        // The clear shows in reads at once, before anything is committed.
        EXPECT_FALSE(store.hasKey("Coins"));
        store.setInt("FirstRun", 3); // written in the same frame as the clear
    }
    PreferenceStore store(path);
    EXPECT_FALSE(store.hasKey("Coins"));
    EXPECT_FALSE(store.hasKey("levelslide2"));
    EXPECT_EQ(store.getInt("FirstRun"), 3);
}

TEST_F(PrefsFileTest, KillDuringWritesLosesNoCommittedFrame) {
    constexpr int kFillersPerFrame = 40;
    std::string path = file("prefs.sqlite");
    int reports[2];
    ASSERT_EQ(pipe(reports), 0);
    // Forked before either process opens the store, since a SQLite connection must not be carried
    // across a fork.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(reports[0]);
        PreferenceStore store(path);
        for (int32_t frame = 1;; ++frame) {
            // Written first in the frame, with "closed" last and the fillers between them, so a
            // frame stored in part would leave the two numbers different.
            store.setInt("opened", frame);
            for (int n = 0; n < kFillersPerFrame; ++n) store.setString("filler" + std::to_string(n), std::to_string(frame));
            store.setInt("frame" + std::to_string(frame), frame);
            store.setInt("closed", frame);
            store.commit();
            // Sent after commit() returns, so each number the parent reads stands for a frame that
            // must survive. _exit skips the destructors and exit handlers the child inherited from
            // the test program.
            if (write(reports[1], &frame, sizeof frame) != sizeof frame) _exit(1);
        }
    }
    // While the parent holds a write end of its own, read would wait forever instead of reporting
    // the end of the pipe.
    close(reports[1]);
    int32_t lastReported = 0;
    int32_t frame = 0;
    while (lastReported < 300 && read(reports[0], &frame, sizeof frame) == sizeof frame) lastReported = frame;
    // SIGKILL cannot be caught, so the store gets no chance to close or save. By now at least 300
    // frames are reported and the child is still writing.
    kill(child, SIGKILL);
    int status = 0;
    // Once the child is gone the pipe can gain nothing more. The loop that follows drains the
    // numbers sent before the kill, so lastReported is final.
    waitpid(child, &status, 0);
    while (read(reports[0], &frame, sizeof frame) == sizeof frame) lastReported = frame;
    close(reports[0]);
    // A child that had ended by itself would have proved nothing about being killed.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_GE(lastReported, 300);

    EXPECT_EQ(integrityCheck(path), "ok");
    LogCapture log;
    PreferenceStore store(path);
    // A log left by a kill is ordinary recovery, not damage, and must not be reported.
    EXPECT_TRUE(log.lines().empty());
    int32_t last = store.getInt("closed");
    // May be higher than the last report: killed after committing frame 301 but before sending it,
    // the child leaves 301 here and 300 in the pipe.
    EXPECT_GE(last, lastReported);
    EXPECT_EQ(store.getInt("opened"), last) << "a frame was only partly stored";
    EXPECT_EQ(store.getString("filler0"), std::to_string(last));
    for (int32_t f = 1; f <= last; ++f) ASSERT_EQ(store.getInt("frame" + std::to_string(f)), f);
    // No trace of the frame that was under way may remain.
    EXPECT_FALSE(store.hasKey("frame" + std::to_string(last + 1)));
}

struct Damage {
    const char* name;
    std::function<void(const std::string& path)> apply;
};

TEST_F(PrefsFileTest, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
    // The offsets pick different parts of the file: everything from byte 0, the second 4096-byte
    // page, and bytes 100 to 299, just after SQLite's 100-byte file header.
    const std::vector<Damage> damages = {
        {"garbage over the whole file", [](const std::string& path) { writeBytes(path, garbage(8192)); }},
        {"garbage over the table page", [](const std::string& path) { writeBytes(path, garbage(4096), 4096); }},
        {"garbage inside the header", [](const std::string& path) { writeBytes(path, garbage(200), 100); }},
        {"a text file", [](const std::string& path) { writeBytes(path, "player notes, not a database\n"); }},
    };
    for (auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        std::string path = file("prefs.sqlite");
        {
            PreferenceStore store(path);
            // The values alone take 200 * 40 = 8000 bytes, more than one 4096-byte page, so the
            // damage hits real content.
            for (int n = 0; n < 200; ++n) store.setString("key" + std::to_string(n), std::string(40, 'v'));
        }
        damage.apply(path);
        // Taken after the damage and before the store opens the file, to show that it was moved
        // aside byte for byte.
        std::string damagedBytes = readBytes(path);
        {
            LogCapture log;
            PreferenceStore store(path);
            auto aside = damagedFiles();
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_TRUE(readBytes(aside[0]) == damagedBytes) << "the damaged file was changed";
            ASSERT_EQ(log.count(path), 1u);
            EXPECT_TRUE(log.contains(aside[0]));
            // The report has to stay on one line, even if the reason in it came with line breaks.
            EXPECT_EQ(log.count("\n"), 0u) << log.lines()[0];
            EXPECT_FALSE(store.hasKey("key0"));
            store.setInt("Coins", 1400);
        }
        // The second opening finds the fresh file sound, so the damage is reported once and not at
        // each start.
        LogCapture log;
        PreferenceStore store(path);
        EXPECT_TRUE(log.lines().empty());
        EXPECT_EQ(store.getInt("Coins"), 1400);
        EXPECT_EQ(integrityCheck(path), "ok");
        // The next case expects exactly one file set aside, so this one's must go.
        for (auto& f : damagedFiles()) fs::remove(f);
        fs::remove(path);
    }
}

TEST_F(PrefsFileTest, UnusableFolderKeepsPreferencesInMemory) {
    // A plain file stands where a folder is needed, so the path below it cannot be created,
    // whatever rights the test runs with.
    writeBytes(file("occupied"), "a file where the folder should be");
    std::string path = file("occupied/haulroad/prefs.sqlite");
    LogCapture log;
    PreferenceStore store(path);
    EXPECT_TRUE(log.contains(path));
    EXPECT_TRUE(log.contains("memory only"));
    store.setInt("Coins", 5);
    store.commit();
    EXPECT_EQ(store.getInt("Coins"), 5);
    // The store still names the path it was asked for, though its values are held in memory.
    EXPECT_EQ(store.path(), path);
}

TEST(PreferenceStoreTest, DefaultPathFollowsXdgDataHome) {
    struct Case {
        const char* dataHome;
        const char* expected;
    };
    // The XDG rules treat an empty variable like an unset one and ignore a relative path, so the
    // last three cases all fall back to the folder under HOME.
    const Case cases[] = {
        {"/data/home", "/data/home/haulroad/prefs.sqlite"},
        {nullptr, "/home/player/.local/share/haulroad/prefs.sqlite"},
        {"", "/home/player/.local/share/haulroad/prefs.sqlite"},
        {"relative/dir", "/home/player/.local/share/haulroad/prefs.sqlite"},
    };
    // Fixes HOME so that the fallback does not depend on who runs the test.
    EnvironmentVariable home("HOME", "/home/player");
    for (auto& c : cases) {
        SCOPED_TRACE(c.dataHome ? c.dataHome : "unset");
        EnvironmentVariable dataHome("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(PreferenceStore::defaultPath(), c.expected);
    }
}

} // namespace
