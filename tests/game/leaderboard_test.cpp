/*
 * Runs the leaderboard manager in a small menu scene against the offline game services and checks
 * what reaches the log, the score file and the overlay. A test first calls provide(), then load(),
 * then run() to let a delayed answer arrive, and reads the outcome back. The static flag
 * LeaderboardManager::once outlives each World, so the fixture clears it around every test. Two
 * plain tests need no World and check how the file path and the screen's lines are worked out.
 */
#include "engine/EngineSetup.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSetup.h"
#include "engine/ui/UiSetup.h"
#include "game/GameSetup.h"
#include "game/services/LeaderboardManager.h"
#include "platform/services/LocalGameServices.h"
#include "platform/services/PlatformOverlay.h"
#include "platform/services/ServiceScreens.h"
#include "support/TempContent.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace engine;
using game::LeaderboardManager;

namespace {

// A function, because the fixture's world is built in a member initializer and needs its options
// complete by then.
WorldOptions inFolder(const std::string& dir) {
    WorldOptions options;
    options.contentDir = dir;
    return options;
}

// A menu scene with the leaderboard manager on the offline game services, whose answers take
// 0.3 s of real time.
class Leaderboard : public ::testing::Test {
protected:
    // Declared ahead of world, whose options read this folder's path during construction; it is
    // also destroyed after it.
    testsupport::TempContent content{{"Menu", "Other"}};
    World world{inFolder(content.dir())};
    std::shared_ptr<platform::LocalGameServices> services;

    void SetUp() override {
        LeaderboardManager::once = false; // it lasts the process, not a test
        // The identifiers must equal those in provide(), or posts and achievements would not meet
        // the configured ones.
        content.scene("Menu", R"({"objects": [{"name": "Board", "components": [{"type": "LeaderboardManager",
            "fields": {"leaderboard": "board-a", "achievement2": "first-run", "achievement3": "night-owl"}}]}]})");
        content.scene("Other", R"({"objects": []})");
        std::filesystem::create_directory_symlink(std::string(HAULROAD_CONTENT_DIR) + "/fonts", content.dir() + "/fonts");
        // The registry has to know the component types before load() reads a scene that names
        // them.
        registerEngineComponents(world.registry());
        game::registerGameComponents(world.registry());
        installInput(world, EngineConfig{});
        installUi(world, EngineConfig{});
    }
    // Cleared again so that a later test in the same process does not inherit a spent sign-in.
    void TearDown() override { LeaderboardManager::once = false; }

    void provide(bool signInFails = false) {
        platform::LocalGameServices::Setup setup;
        setup.player = "me";
        setup.leaderboardId = "board-a";
        // Counted from zero: index 1 goes with the scene's achievement2 and index 2 with
        // achievement3.
        setup.achievementIds[1] = "first-run";
        setup.achievementIds[2] = "night-owl";
        setup.signInFails = signInFails;
        services = std::make_shared<platform::LocalGameServices>(world, setup);
        world.services().provide<platform::GameServices>(services);
    }
    // Runs a single short frame after loading, far less than the services' 0.3 s, so a sign-in
    // begun here is still unanswered on return.
    void load(const std::string& scene) {
        ASSERT_TRUE(world.loadSceneNow(scene));
        world.frame(1.0f / 60);
    }
    // The added half rounds to the nearest frame instead of cutting down: 0.4 s gives 24 frames, 3
    // s gives 180.
    void run(float seconds) { world.runFrames(static_cast<int>(seconds * 60 + 0.5f)); }
    // Needs a scene with a manager loaded, as the result is dereferenced; looked up on each call
    // because a scene load may replace the object.
    LeaderboardManager& manager() { return *world.findObjectOfType<LeaderboardManager>(); }
    // The first service screen among the overlay's layers, or null when none is open. The overlay
    // owns it, so fetch it again after closing one.
    platform::ServiceScreen* screen() {
        for (auto& layer : platform::PlatformOverlay::of(world).layers())
            if (auto* s = dynamic_cast<platform::ServiceScreen*>(layer.get())) return s;
        return nullptr;
    }
    bool noticeShown() {
        for (auto& layer : platform::PlatformOverlay::of(world).layers())
            if (dynamic_cast<platform::NoticeLayer*>(layer.get())) return true;
        return false;
    }
};

TEST_F(Leaderboard, PlayerIsSignedInOncePerProcessWithAShortNotice) {
    provide();
    LogCapture log;
    load("Menu");
    run(0.4f);
    EXPECT_TRUE(services->isAuthenticated());
    EXPECT_TRUE(noticeShown());
    run(3.0f);
    EXPECT_FALSE(noticeShown());
    // Leaves the menu, comes back and reloads it in place; none of these may ask for a sign-in
    // again.
    for (const char* scene : {"Other", "Menu", "Menu"}) load(scene);
    run(0.4f);
    EXPECT_EQ(services->authenticationRequests(), 1);
    EXPECT_EQ(log.count("Login Success"), 1u);
}

TEST_F(Leaderboard, AFailedSignInIsNotAskedAgain) {
    provide(true);
    LogCapture log;
    load("Menu");
    run(0.4f);
    load("Menu");
    run(0.4f);
    EXPECT_FALSE(services->isAuthenticated());
    EXPECT_FALSE(noticeShown());
    EXPECT_EQ(services->authenticationRequests(), 1);
    EXPECT_EQ(log.count("Login Failed"), 1u);
    // With the sign-in refused, the score must not reach the file.
    manager().postScore(500);
    run(0.4f);
    EXPECT_TRUE(services->file().top("board-a", 10).empty());
}

TEST_F(Leaderboard, ScoreBeforeSignInPostsNothingAndLogsNothing) {
    provide();
    load("Menu");
    {
        LogCapture log;
        manager().postScore(900); // the sign-in answer has not come yet
        run(0.4f);
        // Compares the whole log, so a line about the early score would fail here. That score is
        // dropped, not kept until the sign-in succeeds.
        EXPECT_EQ(log.lines(), std::vector<std::string>{"Login Success"});
    }
    EXPECT_TRUE(services->file().top("board-a", 10).empty());

    LogCapture log;
    struct Post {
        int score;
        int64_t best;
    };
    // The file keeps the best score: 300 is stored, 120 leaves it at 300, 450 raises it. The lower
    // post still counts as a success, hence three log lines.
    for (const Post& post : {Post{300, 300}, Post{120, 300}, Post{450, 450}}) {
        manager().postScore(post.score);
        run(0.4f);
        ASSERT_TRUE(services->file().rowOf("board-a", "me").has_value());
        EXPECT_EQ(services->file().rowOf("board-a", "me")->score, post.best) << post.score;
    }
    EXPECT_EQ(log.count("Score post Success"), 3u);
}

TEST_F(Leaderboard, ScreenListsTheTopScoresWithTheOwnRowMarked) {
    provide();
    // Written straight to the file, past the manager, to give the other players scores before
    // anyone signs in.
    for (auto [player, score] : {std::pair{"ana", 700}, {"bo", 200}, {"cy", 950}}) services->file().post("board-a", player, score);
    load("Menu");
    LogCapture log;
    manager().showLeaderboard(); // not signed in yet: the screen still opens
    EXPECT_EQ(log.count("learderboard"), 1u);
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->lines().size(), 3u);
    screen()->close();
    run(0.4f);

    manager().postScore(500);
    run(0.4f);
    manager().showLeaderboard();
    ASSERT_NE(screen(), nullptr);
    const auto& lines = screen()->lines();
    ASSERT_EQ(lines.size(), 4u);
    // By score: 950, 700, the player's own 500, then 200, so the marked row has index 2.
    const char* order[] = {"1.  cy", "2.  ana", "3.  me  (you)", "4.  bo"};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].left, order[i]);
        EXPECT_EQ(lines[i].marked, i == 2) << i;
    }
    EXPECT_EQ(lines[2].right, "500");
}

// The suffix goes before the extension, in the same folder; an empty path or ":memory:" yields an
// empty path.
TEST(LeaderboardPlace, BesideTheStoreOrInMemoryWithIt) {
    EXPECT_EQ(platform::LocalGameServices::leaderboardFileFor("/home/a/.local/share/haulroad/prefs.sqlite"),
              "/home/a/.local/share/haulroad/prefs-leaderboard.sqlite");
    EXPECT_EQ(platform::LocalGameServices::leaderboardFileFor(""), "");
    EXPECT_EQ(platform::LocalGameServices::leaderboardFileFor(":memory:"), "");
}

TEST(LeaderboardLines, OwnRowBelowTheTopWhenNotAmongThem) {
    const std::vector<platform::LeaderboardFile::Row> top = {{1, "a", 90}, {2, "b", 80}};
    // The player's row is added after the two top rows and shows its own rank, 17, not its
    // position in the list.
    const auto lines = platform::leaderboardLines(top, platform::LeaderboardFile::Row{17, "me", 3}, "me");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].left, "17.  me  (you)");
    EXPECT_TRUE(lines[2].marked);
    EXPECT_FALSE(lines[0].marked);
}

TEST_F(Leaderboard, AchievementsScreenListsAllFifteenLockedOrUnlocked) {
    provide();
    // Unlocked in the file before the scene loads, so the screen has to read the stored state.
    services->file().unlock("night-owl");
    load("Menu");
    LogCapture log;
    manager().showAchievement();
    EXPECT_EQ(log.count("Achievements"), 1u);
    ASSERT_NE(screen(), nullptr);
    const auto& lines = screen()->lines();
    ASSERT_EQ(lines.size(), 15u);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].left, "Achievement " + std::to_string(i + 1));
        // Only indexes 1 and 2 have identifiers from provide(), and of these only the second was
        // unlocked.
        const char* state = i == 1 ? "Locked" : i == 2 ? "Unlocked" : "not configured";
        EXPECT_EQ(lines[i].right, state) << i;
    }
    // Identifiers are never shown.
    for (const auto& line : lines) EXPECT_EQ((line.left + line.right).find("night-owl"), std::string::npos);
}

TEST_F(Leaderboard, WithoutALeaderboardIdentifierThePostSaysOnceItIsNotConfigured) {
    provide();
    // Overwrites the scene from SetUp before it is loaded, leaving the manager without any
    // identifiers.
    content.scene("Menu", R"({"objects": [{"name": "Board", "components": [{"type": "LeaderboardManager"}]}]})");
    load("Menu");
    run(0.4f);
    LogCapture log;
    manager().postScore(10);
    manager().postScore(20);
    run(0.4f);
    // Both posts fail, yet the explanation is logged just for the first.
    EXPECT_EQ(log.count("leaderboard is not configured"), 1u);
    EXPECT_EQ(log.count("Score post Failed"), 2u);
}

} // namespace
