/*
 * Drives four menu components through their own methods and checks what they leave behind: stored
 * preferences, active flags, button states, the camera target and the scene name. A choice reaches
 * the next scene either as a preference, such as "truck" or "Levels", or through the static
 * Truckselect::mode. Where a component acts at start, its references and preferences are set first
 * and a zero-length frame then runs that start without moving the clock. Since mode is shared by
 * the whole process, tests that change it must put it back to 0.
 */
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "game/GameSetup.h"
#include "game/ads/AdManager1.h"
#include "game/menus/LevelSelection.h"
#include "game/menus/Modes_Manager.h"
#include "game/menus/Truckselect.h"
#include "game/menus/truckSlect.h"
#include "platform/car/CarController.h"
#include "menu_world.h"
#include "support/RecordingAdverts.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

using namespace engine;

namespace {

using ObjectRef = Ref<GameObject>;

using menus_test::MenuWorld;

// ---------------------------------------------------------------- Truckselect

class MenusTruckselect : public ::testing::Test {
protected:
    MenuWorld menu;
    GameObject& truck1 = menu.object("Bus 1");
    GameObject& truck2 = menu.object("Bus 2", false);
    GameObject& truck3 = menu.object("Bus 3", false);
    GameObject& modes = menu.object("Modes", false);
    game::Truckselect& select = menu.object("Select").addComponent<game::Truckselect>();

    void SetUp() override {
        select.truck1 = ObjectRef(&truck1);
        select.truck2 = ObjectRef(&truck2);
        select.truck3 = ObjectRef(&truck3);
        select.modespanel = ObjectRef(&modes);
        // Differs from the 3 that start is expected to store, so a start that wrote nothing would
        // be noticed.
        menu.world().prefs().setInt("truck", 1);
        menu.world().frame(0);
    }
    void TearDown() override { game::Truckselect::mode = 0; } // it outlives scenes, not tests
    // Gives the lowest active bus, or 0 when none is active. Two buses on at once would go
    // unnoticed here, which is why the cycling test checks count() as well.
    int shown() const { return truck1.activeSelf() ? 1 : truck2.activeSelf() ? 2 : truck3.activeSelf() ? 3 : 0; }
    int count() const { return truck1.activeSelf() + truck2.activeSelf() + truck3.activeSelf(); }
};

TEST_F(MenusTruckselect, StartChoosesTheThirdBus) { EXPECT_EQ(menu.world().prefs().getInt("truck"), 3); }

TEST_F(MenusTruckselect, NextAndPreviousCycleThroughTheThreeBuses) {
    // Bus 1 is showing after the fixture's frame, so four steps forward pass the wrap from 3 to 1
    // and end on bus 2. The loop below starts from that bus 2 and passes the opposite wrap, from 1
    // to 3.
    for (int expected : {2, 3, 1, 2}) {
        select.Next();
        EXPECT_EQ(shown(), expected);
        EXPECT_EQ(count(), 1);
    }
    for (int expected : {1, 3, 2, 1}) {
        select.Previous();
        EXPECT_EQ(shown(), expected);
        EXPECT_EQ(count(), 1);
    }
    // The loops end on bus 1, so hiding it leaves no bus shown. Neither direction may then bring
    // one up.
    truck1.setActive(false);
    select.Next();
    select.Previous();
    EXPECT_EQ(count(), 0);
}

TEST_F(MenusTruckselect, SelectStoresTheShownBusAndOpensTheModes) {
    for (int bus : {1, 2, 3}) {
        // Sets all three flags on each pass, so exactly one bus is active when Select() looks.
        truck1.setActive(bus == 1);
        truck2.setActive(bus == 2);
        truck3.setActive(bus == 3);
        select.Select();
        EXPECT_EQ(menu.world().prefs().getInt("truck"), bus);
    }
    EXPECT_TRUE(modes.activeSelf());

    // The loop left 3 stored and bus 3 active. Writing 2 and hiding that bus means a Select() that
    // still stored something would change the value.
    menu.world().prefs().setInt("truck", 2);
    truck3.setActive(false);
    select.Select(); // none shown: the key stays
    EXPECT_EQ(menu.world().prefs().getInt("truck"), 2);
}

TEST_F(MenusTruckselect, RoadButtonsKeepTheVariantAndLoadTheLevelMenuInTheBackground) {
    for (int variant : {1, 2}) {
        MenuWorld fresh;
        // No buses or mode panel are wired here: the road buttons have to work without them. A new
        // world per variant also gives each load a start with no active scene.
        auto& s = fresh.object("Select").addComponent<game::Truckselect>();
        // Goes through the operation's name instead of a direct call, so a missing or renamed
        // operation fails the test too.
        ASSERT_TRUE(invokeOperation(s, variant == 1 ? "Mode_1" : "Mode_2", {}, "test"));
        EXPECT_EQ(game::Truckselect::mode, variant);
        // Straight after the press the scene name is still empty, because the load has yet to
        // finish.
        EXPECT_EQ(fresh.world().activeSceneName(), "");
        EXPECT_TRUE(fresh.reaches("Level Selection"));
        EXPECT_EQ(game::Truckselect::mode, variant); // survives the load
    }
    // This is the fixture's component, in a world that the loads above did not touch.
    select.MainMenu();
    EXPECT_TRUE(menu.reaches("MainMenu"));
}

// ---------------------------------------------------------------- LevelSelection

class MenusLevelSelection : public ::testing::Test {
protected:
    MenuWorld menu;
    // Both vectors begin at level 2, so a level's entry is at index level - 2: level 7 is at 5 and
    // level 12 at 10.
    std::vector<GameObject*> lockObjects;
    std::vector<Button*> buttons;
    GameObject& load = menu.object("Load", false);
    // Members are initialised in the order they are declared, so the recording SDK is in the world
    // before AdManager1 is added to it.
    testsupport::RecordingAdvertSdk& adverts = testsupport::RecordingAdvertSdk::installIn(menu.world());
    game::AdManager1& manager = menu.object("Adverts").addComponent<game::AdManager1>();
    game::LevelSelection* levels = nullptr;

    // Writes the keys, then wires eleven locks and buttons for levels 2 to 12, and runs the first
    // frame last so that the component finds all of them in place. Call it once per test, because
    // it appends to the vectors.
    void build(const std::vector<std::pair<int, std::string>>& keys) {
        for (auto& [n, value] : keys) menu.world().prefs().setString("levelslide" + std::to_string(n), value);
        levels = &menu.object("Levels").addComponent<game::LevelSelection>();
        for (int level = 2; level <= 12; ++level) {
            GameObject& lock = menu.object("Lock " + std::to_string(level));
            auto& button = menu.object("Level " + std::to_string(level)).addComponent<Button>();
            // Buttons begin closed and lock objects begin active, so an open level must be the
            // component's own work.
            button.interactable = false;
            lockObjects.push_back(&lock);
            buttons.push_back(&button);
            levels->locks.push_back(ObjectRef(&lock));
            levels->levelButtons.push_back(Ref<Button>(&button));
        }
        levels->load = ObjectRef(&load);
        menu.world().frame(0);
    }
};

TEST_F(MenusLevelSelection, OnlyTheExactWordUnlockedOpensALevel) {
    // Levels 3, 4 and 5 differ from the word by a capital, a trailing space and a different word.
    // Level 6 and levels 8 to 11 have no key, and 13 lies beyond the last button, so it must do no
    // harm.
    build({{2, "unlocked"}, {3, "Unlocked"}, {4, "unlocked "}, {5, "yes"}, {7, "unlocked"}, {12, "unlocked"}, {13, "unlocked"}});
    for (int level = 2; level <= 12; ++level) {
        const bool open = level == 2 || level == 7 || level == 12;
        EXPECT_EQ(buttons[level - 2]->interactable, open) << level;
        EXPECT_EQ(lockObjects[level - 2]->activeSelf(), !open) << level;
    }
}

TEST_F(MenusLevelSelection, WithNoKeysOnlyLevelOneIsOpen) {
    build({});
    for (int level = 2; level <= 12; ++level) {
        EXPECT_FALSE(buttons[level - 2]->interactable) << level;
        EXPECT_TRUE(lockObjects[level - 2]->activeSelf()) << level;
    }
}

TEST_F(MenusLevelSelection, ALevelButtonStoresTheLevelThenLoadsThePlaySceneThreeSecondsLater) {
    build({});
    // Covers Level1 too, which has an operation although build() gives it no lock or button.
    for (int n = 1; n <= 12; ++n) {
        ASSERT_NE(levels->classInfo()->op("Level" + std::to_string(n)), nullptr) << n;
    }
    ASSERT_TRUE(invokeOperation(*levels, "Level12", {}, "test"));
    EXPECT_EQ(menu.world().prefs().getInt("Levels"), 12);
    // A second press before the load: the last level chosen is the one stored.
    ASSERT_TRUE(invokeOperation(*levels, "Level5", {}, "test"));
    EXPECT_EQ(menu.world().prefs().getInt("Levels"), 5);
    EXPECT_TRUE(load.activeSelf());
    // Both presses ask for a full-screen advert, even though the second merely replaces the chosen
    // level.
    EXPECT_EQ(adverts.fullScreenRequests(), 2);
    // No time passes between the presses, so 2.9 s is just short of the delay for both, and the
    // further 0.2 s brings the total to 3.1 s.
    menu.run(2.9f);
    EXPECT_EQ(menu.world().activeSceneName(), "");
    menu.run(0.2f);
    EXPECT_EQ(menu.world().activeSceneName(), "truckgame 1");
}

TEST_F(MenusLevelSelection, BackOpensTheVehicleMenu) {
    build({});
    levels->Back();
    EXPECT_TRUE(menu.reaches("selecttruck", 2));
}

// ---------------------------------------------------------------- truckSlect

TEST(MenusTruckSlect, ActivatesTheStoredBusAndPointsTheChaseCameraAtIt) {
    struct Row {
        std::optional<int> truck; // nullopt: never chosen
        std::array<bool, 3> active;
        int followed; // 0: the camera keeps its scene target
    };
    // The three objects below begin as on, off, on. An absent key and the out-of-range 4 must
    // leave exactly that pattern, while 1 to 3 leave one bus on.
    const Row rows[] = {
        {1, {true, false, false}, 1},   {2, {false, true, false}, 2}, {3, {false, false, true}, 3},
        {std::nullopt, {true, false, true}, 0}, {4, {true, false, true}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.truck ? std::to_string(*row.truck) : "absent");
        MenuWorld play;
        if (row.truck) play.world().prefs().setInt("truck", *row.truck);
        std::array<GameObject*, 3> buses = {&play.object("suv"), &play.object("suv1", false), &play.object("suv2")};
        GameObject& original = play.object("Scene target");
        GameObject& rig = play.object("Chase rig");
        auto& chase = rig.addComponent<platform::ChaseCamera>();
        // Gives the camera a target of its own first, so that "unchanged" can be told apart from
        // "never set".
        chase.setTarget(&original);
        auto& chooser = play.object("Chooser").addComponent<game::truckSlect>();
        chooser.suv = ObjectRef(buses[0]);
        chooser.suv1 = ObjectRef(buses[1]);
        chooser.suv2 = ObjectRef(buses[2]);
        chooser.chaseCamera = ObjectRef(&rig);
        play.world().frame(0);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(buses[i]->activeSelf(), row.active[i]) << buses[i]->name;
        // followed counts from 1, so 2 means buses[1], the object named suv1.
        EXPECT_EQ(chase.target.get(), row.followed ? buses[row.followed - 1] : &original);
    }
}

// ---------------------------------------------------------------- Modes_Manager

TEST(MenusModesManager, ShowsTheRoadVariantChosenInTheVehicleMenu) {
    const char* green[] = {"greenroad_1", "greenroad_2", "greenroad_3", "terror_green", "green_trees"};
    const char* snow[] = {"snowroad_1", "snowroad_2", "snowroad_3", "terror_snow"};
    struct Row {
        int mode;
        bool green, snow;
    };
    // Modes 0 and 3 stand for no choice and an unknown one: both road variants stay visible, and
    // just 1 and 2 hide a set.
    for (const Row& row : {Row{0, true, true}, Row{1, true, false}, Row{2, false, true}, Row{3, true, true}}) {
        SCOPED_TRACE("mode " + std::to_string(row.mode));
        MenuWorld play;
        auto& modes = play.object("Modes").addComponent<game::Modes_Manager>();
        // Pointers to the component's fields, in the same order as the names above, let one loop
        // create and wire them.
        ObjectRef* greenFields[] = {&modes.greenroad_1, &modes.greenroad_2, &modes.greenroad_3, &modes.terror_green,
                                    &modes.green_trees};
        ObjectRef* snowFields[] = {&modes.snowroad_1, &modes.snowroad_2, &modes.snowroad_3, &modes.terror_snow};
        std::vector<GameObject*> greens, snows;
        // emplace_back returns the stored pointer, so one statement creates the object, keeps it
        // for the checks and wires the field.
        for (int i = 0; i < 5; ++i) *greenFields[i] = ObjectRef(greens.emplace_back(&play.object(green[i])));
        for (int i = 0; i < 4; ++i) *snowFields[i] = ObjectRef(snows.emplace_back(&play.object(snow[i])));
        game::Truckselect::mode = row.mode;
        play.world().frame(0);
        // What the map builder leaves out follows the same choice.
        EXPECT_EQ(game::Modes_Manager::greenMayShow(), row.green);
        // Asked while mode still holds the row's value, since these static calls have no component
        // to ask. The objects can be checked after the reset because the frame has already
        // switched them.
        EXPECT_EQ(game::Modes_Manager::snowMayShow(), row.snow);
        game::Truckselect::mode = 0;
        for (auto* o : greens) EXPECT_EQ(o->activeSelf(), row.green) << o->name;
        for (auto* o : snows) EXPECT_EQ(o->activeSelf(), row.snow) << o->name;
    }
}

} // namespace
