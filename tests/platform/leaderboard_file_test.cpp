/*
 * Checks a leaderboard store kept in an SQLite file by writing through one LeaderboardFile and
 * reading back through another, so what is compared has been through the disk. Each test works in
 * a directory named after itself, emptied before and removed after. Besides the ranking and unlock
 * rules, the tests cover two rough starts: a file whose writer was killed in the middle of its
 * work, and one that holds no database at all.
 */
#include "engine/core/Log.h"
#include "platform/services/LeaderboardFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class LeaderboardFileTest : public ::testing::Test {
protected:
    std::string dir = testing::TempDir() + "/leaderboard-" +
                      testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string path = dir + "/prefs-leaderboard.sqlite";
    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The result stays empty when the file cannot be opened, so a comparison with "ok" fails then
    // too. The handle is closed on either path, because SQLite can hand one back even from a
    // failed open.
    static std::string integrityCheck(const std::string& file) {
        sqlite3* db = nullptr;
        std::string result;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
            sqlite3_exec(db, "PRAGMA integrity_check", [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                return 0;
            }, &result, nullptr);
        sqlite3_close(db);
        return result;
    }
};

TEST_F(LeaderboardFileTest, KeepsTheBestOfEachPlayerAcrossRuns) {
    {
        platform::LeaderboardFile file(path);
        ASSERT_TRUE(file.isOpen());
        // Player a posts 10, 30 and then 20, so 30 must stand although it is not the last. Players
        // b and c tie at 40, and the earlier post ranks first.
        for (auto [player, score] : {std::pair{"a", 10}, {"b", 40}, {"a", 30}, {"a", 20}, {"c", 40}}) file.post("x", player, score);
        file.post("y", "a", 999);
    }
    platform::LeaderboardFile file(path);
    const auto top = file.top("x", 10);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].player, "b"); // first to 40
    EXPECT_EQ(top[1].player, "c");
    EXPECT_EQ(top[2].player, "a");
    EXPECT_EQ(top[2].score, 30);
    EXPECT_EQ(file.rowOf("x", "a")->rank, 3);
    EXPECT_EQ(file.rowOf("y", "a")->score, 999);
    EXPECT_FALSE(file.rowOf("x", "nobody").has_value());
    EXPECT_EQ(file.top("x", 1).size(), 1u);
}

TEST_F(LeaderboardFileTest, SurvivesAKillDuringAPost) {
    int reports[2];
    ASSERT_EQ(pipe(reports), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(reports[0]);
        // Opened after the fork, since an SQLite connection must not be carried into a child
        // process.
        platform::LeaderboardFile file(path);
        for (int64_t score = 1;; ++score) {
            // _exit leaves without running the exit handlers the child inherited from the test
            // process.
            if (!file.post("board", "me", score) || !file.post("board", "p" + std::to_string(score % 50), score)) _exit(1);
            if (write(reports[1], &score, sizeof score) != sizeof score) _exit(1);
        }
    }
    // While the parent held its own copy of the write end, the draining read after the kill would
    // never see end of file.
    close(reports[1]);
    int64_t lastReported = 0, score = 0;
    while (lastReported < 200 && read(reports[0], &score, sizeof score) == sizeof score) lastReported = score;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    while (read(reports[0], &score, sizeof score) == sizeof score) lastReported = score;
    close(reports[0]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_GE(lastReported, 200);

    EXPECT_EQ(integrityCheck(path), "ok");
    // Capturing starts before the file is opened, so a message logged while opening it counts.
    engine::LogCapture log;
    platform::LeaderboardFile file(path);
    EXPECT_TRUE(log.lines().empty());
    const auto mine = file.rowOf("board", "me");
    ASSERT_TRUE(mine.has_value());
    // Every post reported is kept; at most the one under way when killed came after.
    EXPECT_GE(mine->score, lastReported);
    EXPECT_LE(mine->score, lastReported + 1);
    EXPECT_TRUE(file.post("board", "me", mine->score + 10));
}

TEST_F(LeaderboardFileTest, DamagedFileIsMovedAsideAndANewOneStarted) {
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the store opens it.
    std::ofstream(path) << std::string(8192, 'x');
    engine::LogCapture log;
    platform::LeaderboardFile file(path);
    ASSERT_TRUE(file.isOpen());
    EXPECT_TRUE(log.contains("moved aside"));
    EXPECT_TRUE(std::filesystem::exists(path + ".damaged"));
    EXPECT_TRUE(file.post("board", "me", 5));
    EXPECT_EQ(file.rowOf("board", "me")->score, 5);
}

TEST_F(LeaderboardFileTest, AchievementsStayUnlocked) {
    {
        platform::LeaderboardFile file(path);
        EXPECT_FALSE(file.isUnlocked("a"));
        EXPECT_TRUE(file.unlock("a"));
        EXPECT_TRUE(file.unlock("a"));
    }
    platform::LeaderboardFile file(path);
    EXPECT_TRUE(file.isUnlocked("a"));
    EXPECT_FALSE(file.isUnlocked("b"));
}

} // namespace
