// The cargo menu scene "CargoMenu": the level panel, the truck shop, the control-scheme chooser
// and the ways in and out, pressed through the real UI.
#include "engine/core/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"
#include "game/menus/LevelLoader.h"
#include "game/menus/LevelSelect.h"
#include "game/menus/VehicleSelect.h"
#include "game/vehicle/VehicleSpawner.h"
#include "cargo_menu_world.h"

#include <cmath>
#include <iterator>
#include <set>

using namespace engine;
using cargo_menu_test::MenuWorld;
using cargo_menu_test::Problems;

namespace {

// Scene and object names used all through the tests. The "Canvas/..." strings are full paths for
// MenuWorld::object(), which also finds inactive objects, while press() takes a bare name and
// needs the object active.
constexpr char kMenu[] = "CargoMenu";
constexpr char kLevelPanel[] = "Canvas/LevelPanel";
constexpr char kVehiclePanel[] = "Canvas/VehiclePanel";
constexpr char kShopPanel[] = "Canvas/ShopPanel";
constexpr char kCoins[] = "Canvas/CoinBox/Coins";

// A player who has played before: the first-run defaults are behind them.
std::map<std::string, int> player(int coins, std::map<std::string, int> more = {}) {
    // map::insert keeps an entry whose key is already present, so a value in `more` wins over
    // these: player(0, {{"Truck0", 0}}) leaves truck 0 not owned. The value 3 is what the menus
    // store for "owned" and for "on".
    more.insert({{"FirstRun", 3}, {"Coins", coins}, {"Level0", 3}, {"Truck0", 3}});
    return more;
}

// Gathers the bindings of a Button and a Toggle alike into one copy. An empty result means that
// the object is not a bound control, which is how the scene check below skips plain objects.
std::vector<Binding> bindingsOf(GameObject& object) {
    std::vector<Binding> all;
    if (auto* button = object.getComponent<Button>()) all.insert(all.end(), button->onClick.begin(), button->onClick.end());
    if (auto* toggle = object.getComponent<Toggle>())
        all.insert(all.end(), toggle->onValueChanged.begin(), toggle->onValueChanged.end());
    return all;
}

TEST(CargoMenus, BothScenesLoadCleanlyWithEveryControlBoundAndNamedOnce) {
    for (const char* scene : {kMenu, "Garage"}) {
        SCOPED_TRACE(scene);
        MenuWorld menu;
        // Declared after the world, so it hears the scene load and the first frames but not the
        // world's construction, and it puts the old sink back before the world is destroyed.
        Problems problems;
        menu.enter(scene, 5);
        EXPECT_TRUE(problems.lines().empty()) << problems.first();
        std::set<std::string> names;
        int controls = 0;
        for (auto& object : menu.world().objects()) {
            const std::vector<Binding> bindings = bindingsOf(*object);
            if (bindings.empty()) continue;
            ++controls;
            // press() finds its target by bare name, so two controls sharing a name would make it
            // unclear which one a test presses.
            EXPECT_TRUE(names.insert(object->name).second) << "two controls named " << object->name;
            for (const Binding& b : bindings) {
                Component* target = b.target.get();
                // An ASSERT, because the next line reads through the pointer. It leaves the whole
                // test, so a missing target in the first scene also skips "Garage".
                ASSERT_NE(target, nullptr) << object->path();
                // Ops are looked up by name in the target's class, so a misspelt one fails here
                // instead of when somebody presses the control.
                EXPECT_NE(target->classInfo()->op(b.op), nullptr) << object->path() << " -> " << b.op;
                // The argument is a variant. Only when it holds the object alternative does
                // objectArg have to lead to a live object.
                if (std::holds_alternative<GameObject*>(b.arg)) {
                    EXPECT_NE(b.objectArg.get(), nullptr) << object->path();
                }
            }
        }
        // Without this a scene with no controls would pass, since every check above sits inside
        // the loop.
        EXPECT_GT(controls, 10);
    }
}

// Locks, bestTime and levelValues are parallel lists indexed by level id, and so are Values and
// vehicles by truck. Adding a level or truck means extending each list, and the play scene's lists
// as well.
TEST(CargoMenus, EveryLevelAndTruckOfThePlaySceneHasItsEntry) {
    MenuWorld menu;
    menu.enter(kMenu);
    auto& levels = *menu.world().findObjectOfType<game::LevelSelect>();
    auto& shop = *menu.world().findObjectOfType<game::VehicleSelect>();
    const size_t count = levels.Locks.size();
    EXPECT_EQ(levels.bestTime.size(), count);
    EXPECT_EQ(levels.levelValues.size(), count);
    EXPECT_EQ(shop.Values.size(), shop.vehicles.size());
    for (size_t i = 0; i < count; ++i) {
        // Buttons are numbered from 1 and level ids from 0: "Level1" must pass 0 to SelectLevel,
        // and "Level3" must pass 2.
        const std::string button = std::string(kLevelPanel) + "/Levels/Level" + std::to_string(i + 1);
        const std::vector<Binding> bindings = bindingsOf(menu.object(button));
        ASSERT_EQ(bindings.size(), 1u) << button;
        EXPECT_EQ(bindings[0].op, "SelectLevel");
        EXPECT_EQ(std::get<int>(bindings[0].arg), static_cast<int>(i)) << button;
        EXPECT_EQ(levels.Locks[i]->path(), button + "/Lock");
        EXPECT_EQ(menu.text(button + "/Lock/Price"), std::to_string(levels.levelValues[i])) << "the lock shows the real price";
    }
    // Copied, because entering "MainLevel" replaces the scene that `shop` belongs to.
    const std::vector<std::string> trucks = shop.vehicles;

    menu.enter("MainLevel");
    auto* loader = menu.world().findObjectOfType<game::LevelLoader>();
    auto* spawner = menu.world().findObjectOfType<game::VehicleSpawner>();
    ASSERT_NE(loader, nullptr);
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(loader->Levels.size(), count);
    // Compares order as well as content: "TruckID" is stored as an index, so both scenes must mean
    // the same truck by it.
    EXPECT_EQ(spawner->vehicles, trucks);
}

TEST(CargoMenus, TheLevelPanelShowsCoinsLocksBestTimesAndTheNightSwitch) {
    struct Case {
        int nightMode;
        bool switchOn;
    };
    // Only 3 switches the night on. The 1 shows that another non-zero value still reads as off.
    for (const Case& c : {Case{3, true}, Case{1, false}, Case{0, false}}) {
        SCOPED_TRACE(c.nightMode);
        // Keys count from 0, so "Level2" and "First2" belong to the button "Level3". Level 1 gets
        // a time below but no ownership key, which makes it locked with a best time.
        MenuWorld menu(player(777, {{"Level2", 3}, {"NightMode", c.nightMode}, {"First2", 3}}));
        menu.prefs().setFloat("Minutes2", 12);
        // The fraction is cut off and not rounded: 5.9 seconds must show as "05" in "12:05".
        menu.prefs().setFloat("Seconds2", 5.9f);
        menu.prefs().setFloat("Minutes1", 3);
        menu.prefs().setFloat("Seconds1", 7);
        menu.enter(kMenu);
        EXPECT_EQ(menu.text(kCoins), "777");
        const std::string grid = std::string(kLevelPanel) + "/Levels/";
        EXPECT_FALSE(menu.shown(grid + "Level1/Lock"));
        EXPECT_TRUE(menu.shown(grid + "Level2/Lock"));
        EXPECT_FALSE(menu.shown(grid + "Level3/Lock"));
        EXPECT_EQ(menu.text(grid + "Level1/Best"), "Best Time 00:00"); // never finished
        EXPECT_EQ(menu.text(grid + "Level2/Best"), "Best Time 03:07"); // locked levels show theirs too
        EXPECT_EQ(menu.text(grid + "Level3/Best"), "Best Time 12:05");
        // A level finished once carries the completed mark.
        EXPECT_FALSE(menu.shown(grid + "Level1/Done"));
        EXPECT_TRUE(menu.shown(grid + "Level3/Done"));
        EXPECT_EQ(menu.object(std::string(kLevelPanel) + "/NightSwitch").getComponent<Toggle>()->isOn(), c.switchOn);
        // With 1 stored the switch shows off. A menu that wrote its switch back on load would turn
        // that 1 into 0.
        EXPECT_EQ(menu.stored("NightMode"), c.nightMode) << "opening the menu stores nothing";
    }
}

TEST(CargoMenus, ALevelButtonBuysItsLevelThenChoosesIt) {
    // The price is read from the scene, so the cases follow the content when it changes. This
    // world ends with the lambda, before a case builds its own.
    const int price = [] {
        MenuWorld menu;
        menu.enter(kMenu);
        return menu.world().findObjectOfType<game::LevelSelect>()->levelValues[1];
    }();
    // A price of 0 would turn the "one coin short" case into a balance of -1 and leave nothing to
    // buy.
    ASSERT_GT(price, 0);
    struct Case {
        const char* name;
        int coins;
        bool bought;
    };
    // The cases sit on both sides of the comparison: price + 1 leaves 1 coin, the exact price
    // leaves 0, and price - 1 must leave the balance as it was.
    for (const Case& c : {Case{"more than the price", price + 1, true}, Case{"exactly the price", price, true},
                          Case{"one coin short", price - 1, false}}) {
        SCOPED_TRACE(c.name);
        MenuWorld menu(player(c.coins, {{"LevelID", 0}}));
        menu.enter(kMenu);
        menu.press("Level2");
        EXPECT_EQ(menu.shown(kShopPanel), !c.bought);
        // The button "Level2" stands for id 1, so its purchase is stored under "Level1". A key
        // that was never written reads as 0.
        EXPECT_EQ(menu.stored("Level1"), c.bought ? 3 : 0);
        EXPECT_EQ(menu.stored("Coins"), c.bought ? c.coins - price : c.coins);
        EXPECT_EQ(menu.text(kCoins), std::to_string(menu.stored("Coins")));
        EXPECT_EQ(menu.shown(std::string(kLevelPanel) + "/Levels/Level2/Lock"), !c.bought);
        // Buying does not choose the level.
        EXPECT_TRUE(menu.shown(kLevelPanel));
        EXPECT_FALSE(menu.shown(kVehiclePanel));
        EXPECT_EQ(menu.stored("LevelID"), 0);
        // Too few coins opens the shop panel over the level panel. This case ends once "ShopOk"
        // has closed it, as there is no bought level to choose.
        if (!c.bought) {
            menu.press("ShopOk");
            EXPECT_FALSE(menu.shown(kShopPanel));
            continue;
        }
        // The same button again: with the level owned, the press now selects it and moves on to
        // the vehicle panel.
        menu.press("Level2");
        EXPECT_EQ(menu.stored("LevelID"), 1);
        EXPECT_FALSE(menu.shown(kLevelPanel));
        EXPECT_TRUE(menu.shown(kVehiclePanel));
        EXPECT_EQ(menu.stored("Coins"), c.coins - price) << "a bought level is not paid again";
    }
}

// Reads "NightMode" in every late update, before the frame's end.
class NightProbe : public Component {
public:
    // One entry per frame, in order, until a test clears it.
    std::vector<int> seen;
    void lateUpdate() override { seen.push_back(world().prefs().getInt("NightMode")); }
};

TEST(CargoMenus, TheNightSwitchIsStoredAtTheEndOfTheFrameItChanged) {
    MenuWorld menu(player(0));
    menu.enter(kMenu);
    // Created after enter(), so the probe lives in the loaded scene and its reference stays good
    // through both presses.
    auto& probe = menu.world().createObject("Probe").addComponent<NightProbe>();
    // Nothing is stored at first, so the first press switches the night on (0 to 3) and the second
    // switches it off again (3 to 0).
    for (int expected : {3, 0}) {
        // press() runs two frames, so after clearing, entry 0 is the button going down and entry 1
        // the release.
        probe.seen.clear();
        menu.press("NightSwitch"); // the switch flips on the release, in the second frame
        ASSERT_EQ(probe.seen.size(), 2u);
        // 3 - expected is the value from before the flip: 0 when 3 is expected, 3 when 0 is. The
        // write has to come after the late updates but before the frame returns, which the next
        // line checks.
        EXPECT_EQ(probe.seen[1], 3 - expected) << "not yet stored within its own frame";
        EXPECT_EQ(menu.stored("NightMode"), expected);
    }
}

// The shop on the vehicle panel, reached by choosing the owned level 0.
MenuWorld& openShop(MenuWorld& menu) {
    // Usable with any owned level 0, so with player() as well as with the first-run defaults.
    // Problems created before the call also hears the load.
    menu.enter(kMenu);
    menu.press("Level1");
    return menu;
}

TEST(CargoMenus, TheShopStepsThroughTheTrucksWithoutWrapping) {
    // Trucks 0 and 2 are owned, 1 and 3 are not, so the lock badge has to change both ways along
    // the steps.
    MenuWorld menu(player(0, {{"Truck2", 3}}));
    Problems problems;
    openShop(menu);
    auto& shop = *menu.world().findObjectOfType<game::VehicleSelect>();
    const char* models[] = {"CargoTruck0", "CargoTruck1", "CargoTruck2", "TrailerTruck"}; // the templates' roots
    // models[] is indexed by truck number below, so a new truck in the scene needs a new name here
    // and a longer walk.
    ASSERT_EQ(shop.vehicles.size(), std::size(models));
    GameObject& stand = *menu.world().find("Stand");
    struct Step {
        const char* button;
        int truck;
    };
    // The first and the fifth step press against the ends: "PrevTruck" at 0 stays at 0 and
    // "NextTruck" at 3 stays at 3. The last step shows that the end does not block the way back.
    for (const Step& s : {Step{"PrevTruck", 0}, Step{"NextTruck", 1}, Step{"NextTruck", 2}, Step{"NextTruck", 3},
                          Step{"NextTruck", 3}, Step{"PrevTruck", 2}}) {
        SCOPED_TRACE(std::string(s.button) + " to " + std::to_string(s.truck));
        menu.press(s.button);
        EXPECT_EQ(shop.ID, s.truck);
        EXPECT_EQ(menu.stored("TruckID"), s.truck) << "stored on every step, owned or not";
        // One whole model rides on the turning stand, the trailer of a rig included.
        ASSERT_EQ(stand.children().size(), 3u) << "the disc, the rim and the model";
        EXPECT_EQ(stand.children().back()->name, models[s.truck]);
        // shownTruck() looks up this tag, so exactly one object may carry it, also when the model
        // is a rig with a trailer.
        EXPECT_EQ(menu.world().findAllWithTag("Player").size(), 1u);
        const bool owned = s.truck == 0 || s.truck == 2;
        EXPECT_EQ(menu.shown(std::string(kVehiclePanel) + "/LockBadge"), !owned);
        EXPECT_EQ(menu.shown(std::string(kVehiclePanel) + "/BuyTruck"), !owned);
        EXPECT_EQ(menu.text(std::string(kVehiclePanel) + "/PriceBox/Price"), std::to_string(shop.Values[s.truck]));
    }
    // More frames with the last model on the stand, to give a late warning time to be logged
    // before the check.
    menu.world().runFrames(30);
    EXPECT_TRUE(problems.lines().empty()) << problems.first();
    menu.press("TruckBack");
    EXPECT_TRUE(menu.shown(kLevelPanel));
    EXPECT_FALSE(menu.shown(kVehiclePanel));
}

TEST(CargoMenus, TheShopShowsTheStoredTruckTurningOnItsStand) {
    // Truck 1 is stored as chosen but is not owned. The stand shows it all the same.
    MenuWorld menu(player(0, {{"TruckID", 1}}));
    menu.enter(kMenu);
    GameObject* truck = menu.shownTruck();
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(truck->name, "CargoTruck1");
    const float before = truck->transform().eulerAngles().y;
    menu.world().runFrames(25); // half a second
    // Brings the difference into 0 to 360, so passing the full circle does no harm: from 350 to 5
    // degrees is -345, plus 360 gives 15.
    const float turned = std::fmod(truck->transform().eulerAngles().y - before + 360.0f, 360.0f);
    EXPECT_GT(turned, 3.0f);
    // Also catches a turn the wrong way: 5 degrees backwards comes out as 355.
    EXPECT_LT(turned, 30.0f);
    EXPECT_NEAR(truck->transform().position().y, menu.world().find("Stand")->transform().position().y, 0.3f)
        << "it stands on the stand, not fallen through";
}

TEST(CargoMenus, BuyingATruckTakesItsPriceOrOpensTheShopPanel) {
    int price = 0;
    {
        // A throwaway world, only to read the price of truck 1 from the scene. Its block ends it
        // before the cases begin.
        MenuWorld menu;
        menu.enter(kMenu);
        price = menu.world().findObjectOfType<game::VehicleSelect>()->Values[1];
    }
    ASSERT_GT(price, 0);
    struct Case {
        const char* name;
        int coins;
        bool bought;
    };
    for (const Case& c : {Case{"exactly the price", price, true}, Case{"one coin short", price - 1, false}}) {
        SCOPED_TRACE(c.name);
        // "TruckID" opens the shop directly on truck 1, which is not owned, so no stepping is
        // needed before buying.
        MenuWorld menu(player(c.coins, {{"TruckID", 1}}));
        openShop(menu);
        // Pressed before buying, to show that an unowned truck neither starts a load nor raises
        // the loading panel.
        menu.press("PlayTruck");
        EXPECT_EQ(menu.world().activeSceneName(), kMenu) << "a truck not owned is not played";
        EXPECT_FALSE(menu.shown("Canvas/Loading"));
        menu.press("BuyTruck");
        EXPECT_EQ(menu.stored("Truck1"), c.bought ? 3 : 0);
        // The exact price leaves 0 coins, and a refused purchase leaves the balance whole.
        EXPECT_EQ(menu.stored("Coins"), c.bought ? 0 : c.coins);
        EXPECT_EQ(menu.text(kCoins), std::to_string(menu.stored("Coins")));
        EXPECT_EQ(menu.shown(kShopPanel), !c.bought);
        EXPECT_EQ(menu.shown(std::string(kVehiclePanel) + "/LockBadge"), !c.bought);
        EXPECT_EQ(menu.shown(std::string(kVehiclePanel) + "/BuyTruck"), !c.bought);
        EXPECT_EQ(menu.world().activeSceneName(), kMenu) << "buying does not start the run";
    }
}

TEST(CargoMenus, PlayStartsTheChosenLevelWithTheShownTruckByDayOrNight) {
    struct Case {
        int nightMode;
        const char* scene;
    };
    for (const Case& c : {Case{0, "MainLevel"}, Case{3, "MainLevelNight"}}) {
        SCOPED_TRACE(c.scene);
        // With no coins nothing can be bought on the way, so level 2 and truck 2 have to be owned
        // from the start.
        MenuWorld menu(player(0, {{"Level2", 3}, {"Truck2", 3}, {"NightMode", c.nightMode}}));
        menu.enter(kMenu);
        menu.press("Level3");
        // No "TruckID" is stored, so the shop opens on truck 0 and two steps lead to truck 2.
        menu.press("NextTruck");
        menu.press("NextTruck");
        menu.press("PlayTruck");
        ASSERT_TRUE(menu.reaches(c.scene));
        EXPECT_EQ(menu.stored("LevelID"), 2);
        EXPECT_EQ(menu.stored("TruckID"), 2);
        menu.world().runFrames(5); // the follow camera's one reload, then the run
        // Asked again because the scene reloads once after its first arrival. Objects are looked
        // up only now, as pointers taken before the reload would be stale.
        ASSERT_TRUE(menu.reaches(c.scene));
        auto* loader = menu.world().findObjectOfType<game::LevelLoader>();
        ASSERT_NE(loader, nullptr);
        // The chosen level travels between the scenes as the stored "LevelID" and must come out as
        // the active entry of Levels.
        EXPECT_TRUE(loader->Levels[2]->activeInHierarchy());
        ASSERT_NE(menu.shownTruck(), nullptr);
        EXPECT_EQ(menu.shownTruck()->name, "CargoTruck2");
    }
}

TEST(CargoMenus, EachSchemeButtonStoresItsControlsAndClosesThePanel) {
    struct Case {
        const char* button;
        int scheme;
    };
    for (const Case& c : {Case{"ArrowsControl", 0}, Case{"WheelControl", 1}, Case{"TiltControl", 2}}) {
        SCOPED_TRACE(c.button);
        // 7 belongs to none of the buttons, so each one has to write, even "ArrowsControl", whose
        // 0 is also what a missing key reads as.
        MenuWorld menu(player(0, {{"Controll", 7}}));
        menu.enter(kMenu);
        EXPECT_FALSE(menu.shown("Canvas/ControlsPanel"));
        menu.press("ControlsButton");
        EXPECT_TRUE(menu.shown("Canvas/ControlsPanel"));
        menu.press(c.button);
        EXPECT_EQ(menu.stored("Controll"), c.scheme);
        EXPECT_FALSE(menu.shown("Canvas/ControlsPanel"));
    }
    // Closing the panel without a choice must keep the stored scheme.
    MenuWorld menu(player(0, {{"Controll", 2}}));
    menu.enter(kMenu);
    menu.press("ControlsButton");
    menu.press("ControlsClose");
    EXPECT_FALSE(menu.shown("Canvas/ControlsPanel"));
    EXPECT_EQ(menu.stored("Controll"), 2);
}

// Escape, a phone's back key: closes the panel showing, else goes back one menu.
TEST(CargoMenus, EscapeClosesTheShowingPanelElseGoesBackAMenu) {
    MenuWorld menu;
    menu.enter(kMenu);
    // Holds the key for one frame and lets it go in the next, so that each call counts as a fresh
    // press.
    auto escape = [&] {
        Input& input = *menu.world().system<Input>();
        input.injectKey(Key::Escape, true);
        menu.world().runFrames(1);
        input.injectKey(Key::Escape, false);
        menu.world().runFrames(1);
    };
    menu.press("ControlsButton");
    ASSERT_TRUE(menu.shown("Canvas/ControlsPanel"));
    escape();
    EXPECT_FALSE(menu.shown("Canvas/ControlsPanel"));
    EXPECT_EQ(menu.world().activeSceneName(), kMenu);

    menu.press("GarageButton");
    ASSERT_TRUE(menu.reaches("Garage"));
    // reaches() returns as soon as the scene name matches. These frames let the new scene's starts
    // run before the key arrives.
    menu.world().runFrames(3);
    escape();
    EXPECT_TRUE(menu.reaches(kMenu));
    menu.world().runFrames(3);
    escape();
    EXPECT_TRUE(menu.reaches("MainMenu"));
}

TEST(CargoMenus, TheCargoMenuLeadsToTheGarageAndBackAndToTheMainMenu) {
    MenuWorld menu;
    menu.enter(kMenu);
    struct Hop {
        const char* button;
        const char* scene;
    };
    // The order matters: each hop starts from the scene the one before it reached.
    for (const Hop& hop : {Hop{"GarageButton", "Garage"}, Hop{"GarageBack", kMenu},
                           Hop{"MainMenuButton", "MainMenu"}}) {
        SCOPED_TRACE(hop.button);
        // Gives the scene just reached the same three frames as enter() before its button is
        // pressed.
        menu.world().runFrames(3);
        menu.press(hop.button);
        EXPECT_TRUE(menu.reaches(hop.scene));
    }
}

} // namespace
