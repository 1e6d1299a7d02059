/*
 * Loads the real menu scenes in a headless world and checks that they are wired correctly and
 * behave as a player would meet them. Each test builds its own world, with an in-memory preference
 * store, so progress never carries over. Tests that need earlier state store preferences or stop
 * the clock before the load, so that the scene starts from it. MenuScene wraps such a world for
 * tests that tap and press Escape; the others work on the world directly and count frames to let a
 * known time pass.
 */
#include "app/Game.h"
#include "engine/EngineSetup.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/menus/LevelSelection.h"
#include "platform/PlatformSetup.h"
#include "platform/car/CarController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Every warning and error the engine logs while the scene loads and runs a few frames.
class ProblemLog {
public:
    // Replaces the log sink for as long as this object lives and keeps the old one. The new sink
    // holds a pointer to this object, so it must not outlive it.
    ProblemLog() {
        previous_ = Log::setSink([this](LogLevel level, const std::string& line) {
            if (level >= LogLevel::Warning) lines.push_back(line);
        });
    }
    // The destructor body runs before the members are destroyed, so the old sink is back before
    // `lines` goes away.
    ~ProblemLog() { Log::setSink(previous_); }
    std::vector<std::string> lines;

private:
    Log::Sink previous_;
};

// Component types are registered before the world is handed out, because the scenes that callers
// load are made of them.
std::unique_ptr<World> headlessWorld() {
    auto world = std::make_unique<World>(WorldOptions{}); // the real content, an in-memory store
    app::registerAllComponents(world->registry());
    installEngineSystems(*world, EngineConfig{});
    platform::installPlatform(*world);
    return world;
}

// What the menu bot presses: each button's single binding, by operation name.
std::multiset<std::string> boundOperations(World& world) {
    // A multiset, because several buttons may bind the same operation and the caller compares how
    // often each one occurs.
    std::multiset<std::string> ops;
    // Walks all objects rather than looking up paths, which finds active ones only, so buttons on
    // panels not yet open, such as the quit question, are counted too.
    for (auto& object : world.objects())
        if (auto* button = object->getComponent<Button>()) {
            EXPECT_EQ(button->onClick.size(), 1u) << object->path();
            for (const Binding& b : button->onClick) {
                Component* target = b.target.get();
                // Reported without stopping, so one broken button does not hide the others. The
                // test below keeps the missing target from being dereferenced.
                EXPECT_NE(target, nullptr) << object->path();
                if (target) {
                    // Operations are bound by name, so a renamed or unregistered one would
                    // otherwise show up only when the button is pressed.
                    EXPECT_NE(target->classInfo()->op(b.op), nullptr) << object->path() << " -> " << b.op;
                }
                ops.insert(b.op);
            }
        }
    return ops;
}

TEST(MenusScenes, EachMenuSceneLoadsCleanlyWithTheButtonsTheMenusNeed) {
    struct Case {
        const char* scene;
        std::vector<std::string> ops;
    };
    // Thirteen operations in the end: LoadN and Level1 to Level12.
    std::vector<std::string> levelOps = {"LoadN"};
    for (int n = 1; n <= 12; ++n) levelOps.push_back("Level" + std::to_string(n));
    const Case cases[] = {
        // Play (behind the loading overlay), music, more games, quit (asks first: yes, no), cargo.
        {"MainMenu", {"LoadLevel", "changemusic", "more", "SetTrue", "Exit", "SetFalse", "LoadLevel", "showLeaderboard", "showAchievement", "DisplayInterstitial"}},
        {"selecttruck", {"Previous", "Next", "Select", "Mode_1", "Mode_2", "MainMenu", "CloseModes"}},
        {"Level Selection", levelOps},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        auto world = headlessWorld();
        // Made after the world, so messages from setting up the systems are not counted. It is
        // also destroyed first, which puts the old sink back before the world is torn down.
        ProblemLog problems;
        ASSERT_TRUE(world->loadSceneNow(c.scene));
        world->runFrames(3);
        // The message after << is evaluated only when the check fails, so front() is never called
        // on an empty list.
        EXPECT_TRUE(problems.lines.empty()) << problems.lines.front();
        EXPECT_NE(world->sky(), nullptr);
        ASSERT_NE(Camera::main(*world), nullptr);
        // Each operation the menu needs is bound as often as listed; other panels may add more.
        const auto ops = boundOperations(*world);
        const std::multiset<std::string> needed(c.ops.begin(), c.ops.end());
        // Duplicates count: "LoadLevel" is listed twice for the main menu, so at least two buttons
        // must bind it. Walking the multiset merely checks such a name twice.
        for (const std::string& op : needed) EXPECT_GE(ops.count(op), needed.count(op)) << op;
    }
}

TEST(MenusScenes, MainMenuSetsUpTheDisplayAndTheFirstRun) {
    auto world = headlessWorld();
    ASSERT_TRUE(world->loadSceneNow("MainMenu"));
    // No frame has run yet: the display and the first-run defaults must be in place by the time
    // the load returns.
    EXPECT_FLOAT_EQ(Camera::main(*world)->aspect, 16.0f / 9.0f);
    EXPECT_EQ(world->screen().width, 1280);
    EXPECT_EQ(world->prefs().getInt("FirstRun"), 3);
    EXPECT_EQ(world->prefs().getInt("Coins"), 1400);
}

TEST(MenusScenes, LevelMenuStartsWithOnlyLevelOneOpen) {
    auto world = headlessWorld();
    // Opens level 2, which sits at index 0 of both lists. Level 1 has no entry, as it needs no
    // lock.
    world->prefs().setString("levelslide2", "unlocked");
    ASSERT_TRUE(world->loadSceneNow("Level Selection"));
    world->runFrames(1);
    auto* menu = world->findObjectOfType<game::LevelSelection>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->locks.size(), 11u);
    ASSERT_EQ(menu->levelButtons.size(), 11u);
    EXPECT_TRUE(menu->levelButtons[0]->interactable);
    EXPECT_FALSE(menu->locks[0]->activeSelf());
    // Index i stands for level i + 2, so this covers levels 3 to 12, and the number printed on
    // failure is the level's.
    for (size_t i = 1; i < 11; ++i) {
        EXPECT_FALSE(menu->levelButtons[i]->interactable) << i + 2;
        EXPECT_TRUE(menu->locks[i]->activeSelf()) << i + 2;
        // Each lock hangs under its own button. Two lists in different orders would pass the
        // checks above but fail here.
        EXPECT_EQ(menu->locks[i]->parent(), &menu->levelButtons[i]->gameObject());
    }
    EXPECT_FALSE(menu->load->activeSelf());
}

// ---------------------------------------------------------------- the real menus, driven

// A menu scene as the player meets it: pointers and keys through the real input.
class MenuScene {
public:
    explicit MenuScene(const std::string& scene) : world_(headlessWorld()) {
        // EXPECT, because gtest's ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(world_->loadSceneNow(scene));
        world_->runFrames(15); // past the entry overlay
    }
    World& world() { return *world_; }
    GameObject* shown(const std::string& path) { return world_->find(path); } // active ones only
    // Finds inactive objects as well. An unknown path throws, so a misspelt name fails the test
    // with that path in the message instead of dereferencing null.
    GameObject& any(const std::string& path) {
        for (auto& o : world_->objects())
            if (o->path() == path) return *o;
        throw std::runtime_error("no object " + path);
    }
    // Touches the screen where the object is drawn instead of calling the button, so a panel lying
    // over it can take the touch. The tests of blocked buttons depend on this. The finger goes
    // down and up in separate frames, and two more let the result take effect.
    void tap(const std::string& path) {
        const Vec2 at = world_->system<UiSystem>()->screenCenter(any(path));
        input().injectTouch(1, TouchPhase::Began, at);
        world_->runFrames(1);
        input().injectTouch(1, TouchPhase::Ended, at);
        world_->runFrames(2);
    }
    // Press and release fall in separate frames, so that a second call counts as a new press.
    void escape() {
        input().injectKey(Key::Escape, true);
        world_->runFrames(1);
        input().injectKey(Key::Escape, false);
        world_->runFrames(2);
    }
    Input& input() { return *world_->system<Input>(); }

private:
    std::unique_ptr<World> world_;
};

TEST(MenusBackKey, EscapeAsksBeforeQuittingFromTheMainMenu) {
    MenuScene menu("MainMenu");
    menu.escape();
    ASSERT_TRUE(menu.shown("Canvas/ConfirmQuit"));
    EXPECT_FALSE(menu.world().quitRequested());
    menu.escape(); // Escape again: stay
    EXPECT_FALSE(menu.shown("Canvas/ConfirmQuit"));
    EXPECT_FALSE(menu.world().quitRequested());

    menu.tap("Canvas/Quit"); // the quit button asks the same way
    ASSERT_TRUE(menu.shown("Canvas/ConfirmQuit"));
    menu.tap("Canvas/Play"); // behind the panel: blocked
    // Play would show this overlay, so its absence proves that the touch never reached the button.
    EXPECT_FALSE(menu.shown("Canvas/Loading"));
    menu.tap("Canvas/ConfirmQuit/Box/Yes");
    EXPECT_TRUE(menu.world().quitRequested());
}

TEST(MenusBackKey, EscapeClosesTheRoadPanelThenGoesBackToTheMainMenu) {
    MenuScene menu("selecttruck");
    menu.tap("Canvas/Select");
    ASSERT_TRUE(menu.shown("Canvas/Modes"));
    // The first Escape is used up by the open panel and must leave the scene alone; only the
    // second one leaves for the main menu.
    menu.escape();
    EXPECT_FALSE(menu.shown("Canvas/Modes"));
    EXPECT_EQ(menu.world().activeSceneName(), "selecttruck");
    menu.escape();
    EXPECT_EQ(menu.world().activeSceneName(), "MainMenu");
}

TEST(MenusBackKey, EscapeInTheLevelMenuOpensTheVehicleMenuUnlessALevelIsLoading) {
    {
        // In a scope of its own, so this world is gone before the second one is built.
        MenuScene menu("Level Selection");
        menu.escape();
        EXPECT_EQ(menu.world().activeSceneName(), "selecttruck");
    }
    MenuScene menu("Level Selection");
    menu.tap("Canvas/Grid/Level 1");
    // Must hold before Escape is pressed: without a load under way, Escape would rightly leave for
    // the vehicle menu, as in the block above.
    ASSERT_TRUE(menu.shown("Canvas/Load"));
    menu.escape();
    EXPECT_EQ(menu.world().activeSceneName(), "Level Selection") << "the chosen level is on its way";
}

// The road panel is modal: the arrows behind it no longer change the bus that Select stored.
TEST(MenusVehicleMenu, ArrowsBehindTheRoadPanelDoNothing) {
    MenuScene menu("selecttruck");
    menu.tap("Canvas/Next");
    ASSERT_TRUE(menu.shown("Buses/Bus 2"));
    menu.tap("Canvas/Select");
    ASSERT_TRUE(menu.shown("Canvas/Modes"));
    for (const char* arrow : {"Canvas/Next", "Canvas/Previous"}) menu.tap(arrow);
    EXPECT_TRUE(menu.shown("Buses/Bus 2"));
    // Select stored the bus by number, counting from one, at the moment the panel opened.
    EXPECT_EQ(menu.world().prefs().getInt("truck"), 2);
    menu.tap("Canvas/Modes/Close");
    menu.tap("Canvas/Next");
    EXPECT_TRUE(menu.shown("Buses/Bus 3")) << "with the panel closed the arrows work";
}

// Each bus shows its name and the figures of the template the play scene drives.
TEST(MenusVehicleMenu, EachBusShowsItsNameAndItsTemplatesFigures) {
    MenuScene menu("selecttruck");
    // In the order in which Next steps through the buses; each round compares the template with
    // the bus on show.
    const char* const templates[] = {"suv", "suv1", "suv2"};
    std::set<std::string> names;
    for (int bus = 0; bus < 3; ++bus) {
        SCOPED_TRACE(templates[bus]);
        GameObject& holder = menu.world().createObject("holder");
        // The template is created under an inactive parent, so the vehicle can be read without
        // coming to life in the menu scene.
        holder.setActive(false);
        GameObject* made = menu.world().instantiate(templates[bus], {0, 0, 0}, Quat(1, 0, 0, 0), &holder);
        ASSERT_NE(made, nullptr);
        auto* car = made->getComponent<platform::CarController>();
        // Divides by the kilometres in a mile and rounds to the nearest whole number: a top speed
        // of 100 would have to show as 62 mph.
        const int mph = static_cast<int>(std::lround(car->topSpeed / 1.609344f));
        // Shown to one decimal: a mass of 12500 would have to read "12.5 t".
        const float tonnes = made->getComponent<Rigidbody>()->mass / 1000;
        char weight[16];
        std::snprintf(weight, sizeof weight, "%.1f t", tonnes);
        menu.world().destroyImmediate(holder);

        const std::string figures = menu.any("Canvas/BusFigures").getComponent<Text>()->text;
        EXPECT_NE(figures.find(std::to_string(mph) + " mph"), std::string::npos) << figures;
        EXPECT_NE(figures.find(weight), std::string::npos) << figures;
        EXPECT_NE(figures.find(std::to_string(static_cast<int>(car->maxSteerAngle)) + " deg"), std::string::npos) << figures;
        const std::string name = menu.any("Canvas/BusName").getComponent<Text>()->text;
        EXPECT_FALSE(name.empty());
        names.insert(name);
        menu.tap("Canvas/Next");
    }
    // A set drops duplicates, so three entries mean that no two buses share a name.
    EXPECT_EQ(names.size(), 3u);
}

// A play scene stopped by a pause or a time-out may lead here: the level still loads.
TEST(MenusLevelMenu, ALevelChosenAfterStoppedTimeStillLoadsAndCompletedLevelsAreMarked) {
    auto world = headlessWorld();
    world->prefs().setInt("RouteDone1", 3);
    // Levels 2 and 3 delivered before their flags were kept: the levels after them are open.
    for (const char* key : {"levelslide2", "levelslide3", "levelslide4"}) world->prefs().setString(key, "unlocked");
    // Stopped and muted before the load, so the scene has to restore both itself; a wait on game
    // time would otherwise never end.
    world->time().setTimeScale(0);
    world->setMasterVolume(0);
    ASSERT_TRUE(world->loadSceneNow("Level Selection"));
    world->runFrames(2);
    EXPECT_EQ(world->time().timeScale(), 1);
    EXPECT_EQ(world->masterVolume(), 1);
    // Level 1 is marked by its own flag. Levels 2 and 3 have none and are inferred from the next
    // level being open: "levelslide3" vouches for 2 and "levelslide4" for 3. Nothing opens level
    // 5, so level 4 stays unmarked.
    EXPECT_TRUE(world->find("Canvas/Grid/Level 1/Done"));
    EXPECT_TRUE(world->find("Canvas/Grid/Level 2/Done"));
    EXPECT_TRUE(world->find("Canvas/Grid/Level 3/Done"));
    EXPECT_FALSE(world->find("Canvas/Grid/Level 4/Done")) << "open, not yet delivered";

    world->findObjectOfType<game::LevelSelection>()->Level<2>();
    // Allows up to 240 frames, four seconds, and stops as soon as the scene changes.
    for (int i = 0; i < 60 * 4 && world->activeSceneName() == "Level Selection"; ++i) world->frame(1.0f / 60);
    EXPECT_EQ(world->activeSceneName(), "truckgame 1");
}

// The level menu's advert strip shows while adverts load, then goes and the menu's music starts.
TEST(MenusLoadingOverlays, TheLevelMenuAdvertStripGoesAfterSixSecondsAndLetsTheMusicIn) {
    auto world = headlessWorld();
    ASSERT_TRUE(world->loadSceneNow("Level Selection"));
    // 300 frames make five seconds, before the strip goes; the 120 further down bring it to seven,
    // past the six-second limit. Lookups return active objects only, so a null result means
    // hidden.
    for (int i = 0; i < 5 * 60; ++i) world->frame(1.0f / 60);
    EXPECT_TRUE(world->find("Canvas/AdvertsLoading"));
    EXPECT_FALSE(world->find("Sound"));
    for (int i = 0; i < 2 * 60; ++i) world->frame(1.0f / 60);
    EXPECT_FALSE(world->find("Canvas/AdvertsLoading"));
    EXPECT_TRUE(world->find("Sound"));
}

// The main menu's play button shows its loading overlay; the vehicle menu keeps it a moment.
TEST(MenusLoadingOverlays, PlayShowsTheLoadingOverlayIntoTheVehicleMenu) {
    auto world = headlessWorld();
    ASSERT_TRUE(world->loadSceneNow("MainMenu"));
    world->runFrames(2);
    GameObject* play = world->find("Canvas/Play");
    ASSERT_NE(play, nullptr);
    play->getComponent<Button>()->click();
    // Checked before any frame runs, so the click itself must show the overlay.
    EXPECT_TRUE(world->find("Canvas/Loading"));
    world->frame(1.0f / 60);
    ASSERT_EQ(world->activeSceneName(), "selecttruck");
    // The scene has changed, so this is the vehicle menu's own overlay at the same path, already
    // showing in its first frame.
    EXPECT_TRUE(world->find("Canvas/Loading"));
    // Twelve frames are 0.2 s, by which time the overlay must have hidden itself.
    for (int i = 0; i < 12; ++i) world->frame(1.0f / 60);
    EXPECT_FALSE(world->find("Canvas/Loading"));
}

} // namespace
