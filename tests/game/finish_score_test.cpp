/*
 * Runs the real play scenes against offline game services and checks which score lands on the
 * leaderboard when the finish panel's button is clicked. Each test prepares stored values, loads
 * its scene, lets it start, clicks through pressPostScore() and then reads the top entry of the
 * board configured in playWorld(). Frames must pass both before the click, for signing in, and
 * after it, for the answer to arrive.
 */
#include "app/Game.h"
#include "engine/EngineSetup.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "game/cargo/ItemManager.h"
#include "game/route/GamePlay.h"
#include "game/services/LeaderboardManager.h"
#include "platform/PlatformSetup.h"
#include "platform/services/Deployment.h"
#include "platform/services/LocalGameServices.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// The real play scenes on the offline game services, signed in, with a leaderboard configured.
std::unique_ptr<World> playWorld() {
    // This flag is static and outlives a world, so a value left by an earlier test would carry
    // over into this one.
    game::LeaderboardManager::once = false;
    auto world = std::make_unique<World>(WorldOptions{});
    app::registerAllComponents(world->registry());
    installEngineSystems(*world, EngineConfig{});
    auto deployment = std::make_shared<platform::Deployment>();
    deployment->leaderboardId = "board";
    world->services().provide<platform::Deployment>(deployment);
    platform::installPlatform(*world);
    return world;
}

// The cast to a reference throws if the installed service is not the local one, so a wrong setup
// fails at once.
platform::LeaderboardFile& leaderboard(World& world) {
    return dynamic_cast<platform::LocalGameServices&>(*world.service<platform::GameServices>()).file();
}

// Shows the finish panel, presses its "Post score" button and waits for the platform's answer.
void pressPostScore(World& world, const std::string& panelPath) {
    const size_t slash = panelPath.find('/');
    GameObject* root = world.find(panelPath.substr(0, slash));
    ASSERT_NE(root, nullptr) << panelPath;
    GameObject* button = root->findChild(panelPath.substr(slash + 1) + "/Post Score");
    ASSERT_NE(button, nullptr) << panelPath;
    // An object is active in the scene only if all its parents are, so the whole chain up to the
    // root is switched on.
    for (GameObject* at = button; at; at = at->parent()) at->setActive(true);
    world.runFrames(40); // signed in by now (the main menu would have done it earlier)
    ASSERT_NE(button->getComponent<Button>(), nullptr);
    button->getComponent<Button>()->click();
}

class FinishPanels : public ::testing::Test {
protected:
    void TearDown() override { game::LeaderboardManager::once = false; }
};

TEST_F(FinishPanels, RouteLevelPostsItsNumberAndTheSecondsLeft) {
    auto world = playWorld();
    world->prefs().setInt("Levels", 3);
    ASSERT_TRUE(world->loadSceneNow("truckgame 1"));
    world->runFrames(30);
    pressPostScore(*world, "Canvas/LevelComplete/Box");
    // Read straight after the click, before further frames could change it.
    const float timer = world->findWithTag("bus")->getComponent<game::GamePlay>()->timer;
    world->runFrames(30);
    ASSERT_FALSE(leaderboard(*world).top("board", 1).empty());
    // Level 3 counts 3000 and a started second counts in full: with 41.2 seconds left the score is
    // 3042.
    EXPECT_EQ(leaderboard(*world).top("board", 1).front().score, 3000 + static_cast<int64_t>(std::ceil(timer)));
}

TEST_F(FinishPanels, CargoRunPostsTheCoinsItEarned) {
    auto world = playWorld();
    // Coins from earlier runs, which must stay out of the score: 45 is expected, not 545.
    world->prefs().setInt("Coins", 500);
    ASSERT_TRUE(world->loadSceneNow("MainLevel"));
    world->runFrames(30);
    auto* items = world->findObjectOfType<game::ItemManager>();
    ASSERT_NE(items, nullptr);
    items->TotalScore += 45;
    pressPostScore(*world, "CargoLevel/Canvas/FinishPanel");
    world->runFrames(30);
    ASSERT_FALSE(leaderboard(*world).top("board", 1).empty());
    EXPECT_EQ(leaderboard(*world).top("board", 1).front().score, 45);
}

} // namespace
