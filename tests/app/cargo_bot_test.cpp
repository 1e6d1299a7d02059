// The cargo bot on the real play scene, headless: what it says about a run follows what really
// happened to the run. Each case spoils the run in one way once the bot has set off; the bot
// then leaves by the panels back to the main menu.
#include "app/Bot.h"
#include "app/CargoBot.h"
#include "app/Game.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/cargo/ItemManager.h"
#include "game/menus/saved_state.h"
#include "game/menus/scene_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Vec3;

struct BotRun {
    std::vector<std::string> lines;
    // Stays -1 when the bot has not finished within the frame budget, so a run that hangs cannot
    // pass for the expected exit code 1.
    int exitCode = -1;
    bool spoiled = false;
    std::string endScene; // where the bot left the game
};

// A world on the game's own content and a fresh store of its own.
std::unique_ptr<engine::World> freshWorld(const std::string& store) {
    // A store left behind by a run that broke off would carry its coins and unlocked levels into
    // this one. Removing a file that is not there is no error.
    std::filesystem::remove(store);
    app::Options options;
    options.headless = true;
    options.prefsPath = store;
    auto world = app::makeWorld(options);
    world->loadSceneNow(game::scene_names::kMainMenu);
    return world;
}

std::string storeFile() {
    // Named after the running test, so two tests never share a store. The cases inside one test do
    // share the name, which works because play removes the file before and after each run.
    return testing::TempDir() + "/cargo-bot-" + testing::UnitTest::GetInstance()->current_test_info()->name() + ".sqlite";
}

// Plays level 1 with the first truck from the main menu; `spoil` runs once, as soon as the
// truck is under way.
BotRun play(const std::function<void(engine::World&)>& spoil, int mostFrames) {
    BotRun run;
    const std::string store = storeFile();
    auto world = freshWorld(store);
    // The bot reports through this callback into run.lines by reference, so run must outlive the
    // bot.
    app::CargoBot bot(1, 1, [&](const std::string& line) { run.lines.push_back(line); });
    for (int frame = 0; frame < mostFrames && !bot.finished(); ++frame) {
        // The order within a frame matters: the bot acts first, then the spoiling is applied, then
        // the world advances. The bot therefore meets the spoiled truck only on its next step,
        // after a frame has played out with it.
        bot.step(*world);
        // Looked up anew each frame, because the menus come before the play scene and a scene load
        // replaces the objects. Until there is a truck with a body, nothing is spoiled.
        auto* truck = world->findWithTag(game::scene_names::kPlayerTag);
        auto* body = truck ? truck->getComponent<engine::Rigidbody>() : nullptr;
        // A speed above 3 shows that the bot is really driving, and the flag keeps the spoiling to
        // one time even though the truck may stay that fast for many frames.
        if (!run.spoiled && body && glm::length(body->velocity()) > 3) {
            spoil(*world);
            run.spoiled = true;
        }
        world->frame(1.0f / 60);
    }
    run.exitCode = bot.finished() ? bot.exitCode() : -1;
    // Its last tap was the panel's Exit: the finger lifts, and the main menu loads.
    for (int frame = 0; frame < 10 && world->activeSceneName() != game::scene_names::kMainMenu; ++frame) {
        // The bot is stepped on although it has finished, since lifting the finger is what
        // completes the tap. Ten frames are the limit, so a tap that leads nowhere shows up as a
        // wrong endScene.
        bot.step(*world);
        world->frame(1.0f / 60);
    }
    run.endScene = world->activeSceneName();
    // The world goes before its store file does, so nothing it still does with the store while
    // closing can bring the file back.
    world.reset();
    std::filesystem::remove(store);
    return run;
}

// Needs a truck in the scene, as the result of the search is dereferenced unchecked. play calls
// spoil only once it has found the truck's body.
engine::GameObject& truck(engine::World& world) { return *world.findWithTag(game::scene_names::kPlayerTag); }

TEST(CargoBot, SaysWhyARunFailed) {
    struct Case {
        const char* name;
        std::function<void(engine::World&)> spoil;
        const char* reason;
    };
    const Case cases[] = {
        {"the tank emptied", [](engine::World& w) { w.findObjectOfType<game::ItemManager>()->TotalFuel = 0; }, "out of fuel at "},
        {"the truck held fast", [](engine::World& w) { truck(w).getComponent<engine::Rigidbody>()->isKinematic = true; }, "stuck at "},
        {"the truck thrown on its roof",
         [](engine::World& w) {
             engine::Transform& t = truck(w).transform();
             // Lifted by 3 first, so that the half turn does not push the body into the road.
             // Multiplying the rotation on the right turns the truck about its own z axis: it
             // rolls over but keeps its heading.
             t.setPosition(t.position() + Vec3(0, 3, 0));
             t.setRotation(t.rotation() * engine::angleAxis(180, {0, 0, 1}));
         },
         "flipped at "},
        {"the cargo left by the road",
         [](engine::World& w) {
             // The spot is worked out once, 12 to the truck's right, and each item is then put
             // there, 1 higher.
             const Vec3 aside = truck(w).transform().position() + truck(w).transform().right() * 12.0f;
             for (engine::GameObject* item : w.findAllWithTag(game::scene_names::kItemTag)) item->transform().setPosition(aside + Vec3(0, 1, 0));
         },
         "lost all cargo at "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 60 * 60 frames of 1/60 s give the bot one simulated minute to get through the menus, set
        // off, notice the trouble and leave.
        const BotRun run = play(c.spoil, 60 * 60);
        ASSERT_TRUE(run.spoiled) << "the truck never got going";
        EXPECT_EQ(run.exitCode, 1);
        // Stops the test here, because front() and back() below are undefined on an empty vector.
        ASSERT_FALSE(run.lines.empty());
        // rfind with position 0 can match only at the very start, so the result 0 means that the
        // line begins with this text. What follows the reason, the place of the failure, is left
        // open.
        EXPECT_EQ(run.lines.front().rfind(std::string("cargo level 1: failed (") + c.reason, 0), 0u) << run.lines.front();
        EXPECT_EQ(run.lines.back(), "cargo: 0 of 1 levels finished");
        EXPECT_EQ(run.endScene, game::scene_names::kMainMenu) << "left by the panels' own Exit";
    }
}

// Steps the bot until the play scene has started with its truck.
void untilTheTruckStands(engine::World& world, app::Bot& bot) {
    // Counts the frames in which the play scene is active and has its truck. Ten of them end the
    // loop, and 60 * 30 frames, half a simulated minute, end it in any case. It may thus return
    // without a truck, which is why the callers assert the scene afterwards.
    int started = 0;
    for (int frame = 0; frame < 60 * 30 && started < 10; ++frame) {
        if (world.activeSceneName() == game::scene_names::kCargoPlay && world.findWithTag(game::scene_names::kPlayerTag)) ++started;
        bot.step(world);
        world.frame(1.0f / 60);
    }
}

TEST(CargoBot, ReachesTheChosenLevelAndTruckThroughTheMenus) {
    // A fresh store affords neither: the bot opens both in the store, then the menus choose them.
    const std::string store = storeFile();
    auto world = freshWorld(store);
    std::string error;
    auto bot = app::makeBot("cargo:4:2", error);
    ASSERT_TRUE(bot) << error;
    untilTheTruckStands(*world, *bot);
    ASSERT_EQ(world->activeSceneName(), game::scene_names::kCargoPlay);
    // The plan counts levels and trucks from 1, the store from 0: cargo:4:2 is saved as level 3
    // and truck 1.
    EXPECT_EQ(world->prefs().getInt(game::saved_state::kLevelID), 3);
    EXPECT_EQ(world->prefs().getInt(game::saved_state::kTruckID), 1);
    EXPECT_TRUE(game::saved_state::flag(world->prefs(), game::saved_state::levelKey(3)));
    EXPECT_TRUE(game::saved_state::flag(world->prefs(), game::saved_state::truckKey(1)));
    engine::GameObject* shown = world->find("Level4");
    EXPECT_TRUE(shown && shown->activeInHierarchy()) << "the fourth level root is the one shown";
    EXPECT_EQ(truck(*world).name, "CargoTruck1");
    world.reset();
    std::filesystem::remove(store);
}

TEST(CargoBot, BuysTheLevelWithTheCoinsItHolds) {
    const std::string store = storeFile();
    auto world = freshWorld(store);
    // Past the first run's defaults, with 5000 coins.
    engine::PreferenceStore& prefs = world->prefs();
    prefs.setInt(game::saved_state::kFirstRun, game::saved_state::kOn);
    prefs.setInt(game::saved_state::levelKey(0), game::saved_state::kOn);
    prefs.setInt(game::saved_state::truckKey(0), game::saved_state::kOn);
    prefs.setInt(game::saved_state::kCoins, 5000);
    std::vector<std::string> lines;
    app::CargoBot bot(2, 1, [&](const std::string& line) { lines.push_back(line); });
    untilTheTruckStands(*world, bot);
    ASSERT_EQ(world->activeSceneName(), game::scene_names::kCargoPlay);
    EXPECT_TRUE(game::saved_state::flag(prefs, game::saved_state::levelKey(1)));
    EXPECT_EQ(prefs.getInt(game::saved_state::kLevelID), 1);
    // The exact remainder, 3800, shows that the level was paid for once and that nothing else was
    // bought or credited on the way.
    EXPECT_EQ(prefs.getInt(game::saved_state::kCoins), 5000 - 1200) << "the level menu's price of level 2";
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(lines.empty()) << lines.front();
    world.reset();
    std::filesystem::remove(store);
}

TEST(CargoBot, PlansOutsideTheirRangeAreRefusedSayingWhy) {
    struct Case {
        const char* plan;
        const char* fragment;
    };
    // The cases keep bare pointers into this string, so it has to live as long as they do.
    const std::string levels = "cargo level must be 1 to " + std::to_string(app::CargoBot::levelCount());
    // These cover a number on either side of the range, text that is no number, and empty parts.
    // In cargo:1:2:3 everything after the second colon counts as the truck, and cargoes shows that
    // a plan merely beginning with cargo is not taken for one.
    const Case cases[] = {
        {"cargo:0", levels.c_str()},
        {"cargo:99", levels.c_str()},
        {"cargo:x", levels.c_str()},
        {"cargo:", levels.c_str()},
        {"cargo::2", levels.c_str()},
        {"cargo:1:0", "cargo truck must be a number from 1, not '0'"},
        {"cargo:1:", "cargo truck must be a number from 1"},
        {"cargo:1:2:3", "cargo truck must be a number from 1, not '2:3'"},
        {"cargoes", "unknown autoplay plan 'cargoes'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(app::makeBot(c.plan, error)) << c.plan;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.plan << ": " << error;
    }
    std::string error;
    // The highest level together with truck 3 has to be accepted, the counterpart to the refusals
    // above.
    const std::string last = "cargo:" + std::to_string(app::CargoBot::levelCount()) + ":3";
    for (const std::string& plan : {std::string("cargo"), std::string("cargo:1"), last})
        EXPECT_TRUE(app::makeBot(plan, error)) << plan << ": " << error;
}

} // namespace
