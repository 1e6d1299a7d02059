// The garage scene "Garage": the owned trucks one at a time under the orbit camera, the paint
// buttons and the upgrade menu, pressed through the real UI.
#include "engine/ui/Image.h"
#include "engine/render/Material.h"
#include "game/cameras/CameraMove.h"
#include "game/menus/VehicleSelect.h"
#include "game/vehicle/ColorLoader.h"
#include "game/vehicle/ColorPicker.h"
#include "game/vehicle/UpgradeSystem.h"
#include "game/vehicle/VehicleController2017.h"
#include "cargo_menu_world.h"

#include <algorithm>
#include <string>

using namespace engine;
using cargo_menu_test::MenuWorld;
using cargo_menu_test::Problems;

namespace {

constexpr char kGarage[] = "Garage";
constexpr char kUpgrades[] = "Canvas/UpgradePanel";
constexpr char kShopPanel[] = "Canvas/ShopPanel";

// Builds the store of a player who owns the first truck. insert() leaves existing keys alone, so
// an entry passed in `more` wins over the default of the same name, even over `coins`.
std::map<std::string, int> player(int coins, std::map<std::string, int> more = {}) {
    more.insert({{"FirstRun", 3}, {"Coins", coins}, {"Level0", 3}, {"Truck0", 3}});
    return more;
}

// Compares with a small tolerance and leaves alpha out.
void expectColor(const Color& got, const Color& wanted) {
    EXPECT_NEAR(got.r, wanted.r, 1e-5f);
    EXPECT_NEAR(got.g, wanted.g, 1e-5f);
    EXPECT_NEAR(got.b, wanted.b, 1e-5f);
}

// Reads the colour from the material the truck's paint loader holds, not from the store, so it
// shows what was really applied. The truck must have such a loader.
Color paintOf(GameObject& truck) { return truck.getComponentInChildren<game::ColorLoader>()->mat->color(); }

TEST(Garage, ShowsAnOwnedTruckOnItsOwnKeysUnderTheOrbitCamera) {
    // "TruckID" names a truck not owned (left so by browsing the shop): the garage shows an owned one.
    MenuWorld garage(player(900, {{"TruckID", 1}, {"Engine0", 10}, {"Speed0", 4}, {"Fuel0", 2}, {"Engine1", 7}}));
    Problems problems;
    garage.enter(kGarage, 10);
    EXPECT_TRUE(problems.lines().empty()) << problems.first();
    GameObject* truck = garage.shownTruck();
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(truck->name, "CargoTruck0");
    EXPECT_EQ(garage.stored("TruckID"), 0);
    EXPECT_FALSE(garage.shown("Canvas/LockBadge"));
    EXPECT_FALSE(garage.shown("Canvas/BuyTruck"));
    // The upgrade menu reads the shown truck's levels; the truck itself keeps its template's drive
    // values, since the garage applies no upgrades.
    const auto& upgrades = *garage.world().findObjectOfType<game::UpgradeSystem>();
    // Level 10 is the top, so its price label reads "Completed". Below the top, the price list is
    // indexed by the current level: at level 4 the label shows entry 4, the cost of reaching level
    // 5.
    EXPECT_EQ(upgrades.tEngine, 10);
    EXPECT_EQ(garage.text(std::string(kUpgrades) + "/Engine/Level"), "10 /10");
    EXPECT_EQ(garage.text(std::string(kUpgrades) + "/Speed/Level"), "4 /10");
    EXPECT_EQ(garage.text(std::string(kUpgrades) + "/Fuel/Level"), "2 /10");
    EXPECT_EQ(garage.text(std::string(kUpgrades) + "/Engine/Price"), "Completed");
    EXPECT_EQ(garage.text(std::string(kUpgrades) + "/Speed/Price"), std::to_string(upgrades.speedPrice[4]) + " $");
    EXPECT_EQ(garage.text("Canvas/CoinBox/Coins"), "900");
    // A controller with default values, to prove that the truck's power comes from its template.
    // Comparing the power again five frames later shows that the stored engine level 10 does not
    // creep in with a delay.
    const game::VehicleController2017 fresh;
    auto& drive = *truck->getComponent<game::VehicleController2017>();
    EXPECT_NE(drive.enginePower, fresh.enginePower) << "the template sets its own power";
    const float templatePower = drive.enginePower;
    garage.world().runFrames(5);
    EXPECT_FLOAT_EQ(drive.enginePower, templatePower);

    auto& orbit = *garage.world().findObjectOfType<game::CameraMove>();
    EXPECT_TRUE(orbit.isGarage);
    EXPECT_EQ(orbit.target.get(), garage.world().find("Stand")) << "the stand, not the truck that changes";
    // The camera looks at a point yOffset above the stand, so the distance is measured to that
    // point and not to the stand's origin.
    const Vec3 toStand = garage.world().find("Stand")->transform().position() + Vec3(0, orbit.yOffset, 0) - orbit.transform().position();
    EXPECT_NEAR(glm::length(toStand), orbit.distance, 0.05f);
}

// Owning a truck is not enough to be shown here. The stored choice is rewritten to 0 as well, and
// the upgrade menu must show that truck's engine level 2.
TEST(Garage, ATruckWithoutPaintOrUpgradesGivesWayToTheFirstOwnedTruck) {
    // The trailer rig, truck 3 of the shop, takes neither paint nor upgrades.
    MenuWorld garage(player(0, {{"Truck3", 3}, {"TruckID", 3}, {"Engine0", 2}}));
    Problems problems;
    garage.enter(kGarage);
    EXPECT_TRUE(problems.lines().empty()) << problems.first();
    ASSERT_NE(garage.shownTruck(), nullptr);
    EXPECT_EQ(garage.shownTruck()->name, "CargoTruck0");
    EXPECT_EQ(garage.stored("TruckID"), 0);
    EXPECT_EQ(garage.text(std::string(kUpgrades) + "/Engine/Level"), "2 /10");
}

// Trucks 0 and 2 are owned, and the steps run in order in one garage, each starting from the truck
// the last one left. The first skips truck 1, the second finds no owned truck further on and stays
// at 2 without wrapping round, and the third skips truck 1 on the way back.
TEST(Garage, SteppingPassesOverTrucksNotOwnedAndReloadsTheUpgradeMenu) {
    MenuWorld garage(player(0, {{"Truck2", 3}, {"Engine2", 4}, {"Fuel2", 10}}));
    garage.enter(kGarage);
    struct Step {
        const char* button;
        int truck;
        const char* engine;
        const char* fuelPrice;
    };
    const auto& upgrades = *garage.world().findObjectOfType<game::UpgradeSystem>();
    // Kept in a named string because the last step points into its text, which must live as long
    // as the loop.
    const std::string firstFuel = std::to_string(upgrades.fuelPrice[0]) + " $";
    for (const Step& s : {Step{"NextTruck", 2, "4 /10", "Completed"}, Step{"NextTruck", 2, "4 /10", "Completed"},
                          Step{"PrevTruck", 0, "0 /10", firstFuel.c_str()}}) {
        SCOPED_TRACE(std::string(s.button) + " to " + std::to_string(s.truck));
        garage.press(s.button);
        ASSERT_NE(garage.shownTruck(), nullptr);
        EXPECT_EQ(garage.shownTruck()->name, "CargoTruck" + std::to_string(s.truck));
        // The model shown before must be gone once the new one stands there.
        EXPECT_EQ(garage.world().findAllWithTag("Player").size(), 1u);
        EXPECT_EQ(garage.stored("TruckID"), s.truck);
        EXPECT_EQ(garage.text(std::string(kUpgrades) + "/Engine/Level"), s.engine);
        EXPECT_EQ(garage.text(std::string(kUpgrades) + "/Fuel/Price"), s.fuelPrice);
    }
}

// The palette of the buttons and that of a truck hold the same paints but need not have the same
// order. A button's number is therefore not simply the number to store, and the test compares
// colours, not indices.
TEST(Garage, PaintButtonsShowThePaletteAndPaintOnlyTheShownTruckAsThePlaySceneWill) {
    MenuWorld garage(player(0, {{"Truck1", 3}, {"TruckID", 1}, {"TruckColor0", 6}}));
    garage.enter(kGarage);
    const auto& picker = *garage.world().findObjectOfType<game::ColorPicker>();
    ASSERT_EQ(picker.Colors.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        GameObject& swatch = garage.object("Canvas/PaintBar/Swatches/Paint" + std::to_string(i));
        expectColor(swatch.getComponent<Image>()->color, picker.Colors[static_cast<size_t>(i)]);
    }
    GameObject* truck = garage.shownTruck();
    ASSERT_NE(truck, nullptr);
    // Refers into the loader of the truck on show, so it is used only before the stepping below
    // replaces that model.
    const std::vector<Color>& own = truck->getComponentInChildren<game::ColorLoader>()->Colors;
    EXPECT_TRUE(std::is_permutation(own.begin(), own.end(), picker.Colors.begin(), picker.Colors.end()))
        << "every paint button's paint is in the truck's palette";

    garage.press("Paint5");
    // The button must write to the key of the shown truck, number 1.
    const int stored = garage.stored("TruckColor1");
    EXPECT_EQ(own[static_cast<size_t>(stored)], picker.Colors[5]) << "the number stored picks that paint from the truck's own palette";
    EXPECT_EQ(garage.stored("TruckColor0"), 6) << "the other truck keeps its paint";
    expectColor(paintOf(*garage.shownTruck()), picker.Colors[5]);

    // A fresh model of each truck, painted by its own loader from the store as in the play scene.
    garage.press("PrevTruck");
    // Truck 0 was stored with paint 6 from the start, so its own palette's entry 6 is expected,
    // untouched by the button press.
    expectColor(paintOf(*garage.shownTruck()), garage.shownTruck()->getComponentInChildren<game::ColorLoader>()->Colors[6]);
    garage.press("NextTruck");
    // Coming back to truck 1 shows that the paint was saved and did not merely colour the earlier
    // model.
    expectColor(paintOf(*garage.shownTruck()), picker.Colors[5]);
}

TEST(Garage, AnUpgradeNeedsMoreCoinsThanItsPriceAndStopsAtTheTopLevel) {
    // The prices are read from the scene by a first garage, so the cases stay right when the price
    // list changes. The inner block ends that world before the cases build their own.
    int price = 0, nextPrice = 0;
    {
        MenuWorld garage(player(0));
        garage.enter(kGarage);
        const auto& upgrades = *garage.world().findObjectOfType<game::UpgradeSystem>();
        price = upgrades.enginePrice[0];
        nextPrice = upgrades.enginePrice[1];
    }
    struct Case {
        const char* name;
        int coins;
        int level;    // stored before
        int levelAfter;
        int coinsAfter;
        bool shopPanel;
        std::string priceLabel;
    };
    // A coinsAfter of -1 means that the amount is worked out in the loop. Having exactly the price
    // is refused and opens the shop panel, while one coin more buys the level and leaves 1. At the
    // top level the button takes no coins and opens no panel.
    const Case cases[] = {
        {"one coin more than the price", price + 1, 0, 1, 1, false, std::to_string(nextPrice) + " $"},
        {"exactly the price", price, 0, 0, price, true, std::to_string(price) + " $"},
        {"the tenth level", 1000000, 9, 10, -1, false, "Completed"},
        {"past the top level", 1000000, 10, 10, 1000000, false, "Completed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuWorld garage(player(c.coins, {{"Engine0", c.level}}));
        garage.enter(kGarage);
        auto& upgrades = *garage.world().findObjectOfType<game::UpgradeSystem>();
        garage.press("UpgradesButton");
        ASSERT_TRUE(garage.shown(kUpgrades));
        garage.press("EngineBuy");
        // Going from level 9 to 10 costs entry 9 of the price list, which is read here from the
        // running scene.
        const int coinsAfter = c.coinsAfter >= 0 ? c.coinsAfter : c.coins - upgrades.enginePrice[9];
        EXPECT_EQ(garage.stored("Engine0"), c.levelAfter);
        EXPECT_EQ(upgrades.tEngine, c.levelAfter);
        EXPECT_EQ(garage.stored("Coins"), coinsAfter);
        EXPECT_EQ(garage.text("Canvas/CoinBox/Coins"), std::to_string(coinsAfter));
        EXPECT_EQ(garage.text(std::string(kUpgrades) + "/Engine/Level"), std::to_string(c.levelAfter) + " /10");
        EXPECT_EQ(garage.text(std::string(kUpgrades) + "/Engine/Price"), c.priceLabel);
        EXPECT_EQ(garage.shown(kShopPanel), c.shopPanel);
        // An engine purchase must leave the other two upgrades at zero.
        EXPECT_EQ(garage.stored("Speed0"), 0);
        EXPECT_EQ(garage.stored("Fuel0"), 0);
    }
}

// Truck 2 is on show while truck 0 is owned too, so an upgrade written to the wrong truck would
// appear under the keys ending in 0.
TEST(Garage, SpeedAndFuelUpgradesKeepToTheirOwnKeysAndTruck) {
    MenuWorld garage(player(100000, {{"Truck2", 3}, {"TruckID", 2}, {"Speed2", 3}}));
    garage.enter(kGarage);
    const auto& upgrades = *garage.world().findObjectOfType<game::UpgradeSystem>();
    garage.press("UpgradesButton");
    garage.press("SpeedBuy");
    garage.press("FuelBuy");
    garage.press("FuelBuy");
    EXPECT_EQ(garage.stored("Speed2"), 4);
    EXPECT_EQ(garage.stored("Fuel2"), 2);
    EXPECT_EQ(garage.stored("Engine2"), 0);
    EXPECT_EQ(garage.stored("Speed0") + garage.stored("Fuel0"), 0);
    // Each purchase pays the entry for the level held before it: speed at level 3 pays entry 3,
    // and the two fuel steps pay entries 0 and 1. The fuel label then offers entry 2.
    EXPECT_EQ(garage.stored("Coins"), 100000 - upgrades.speedPrice[3] - upgrades.fuelPrice[0] - upgrades.fuelPrice[1]);
    EXPECT_EQ(garage.text(std::string(kUpgrades) + "/Speed/Level"), "4 /10");
    EXPECT_EQ(garage.text(std::string(kUpgrades) + "/Fuel/Price"), std::to_string(upgrades.fuelPrice[2]) + " $");
}

// The same button opens and closes the menu, so the second press must undo the first.
TEST(Garage, TheUpgradeMenuOpensAndClosesForAnOwnedTruckOnly) {
    {
        MenuWorld garage(player(0));
        garage.enter(kGarage);
        EXPECT_FALSE(garage.shown(kUpgrades));
        garage.press("UpgradesButton");
        EXPECT_TRUE(garage.shown(kUpgrades));
        garage.press("UpgradesButton");
        EXPECT_FALSE(garage.shown(kUpgrades));
    }
    // No truck owned (a store another build left): the truck is shown locked and the menu stays shut.
    MenuWorld garage({{"FirstRun", 3}, {"TruckID", 1}});
    // With no owned truck to fall back on, the stored choice stands and truck 1 is shown with its
    // lock badge.
    garage.enter(kGarage);
    ASSERT_NE(garage.shownTruck(), nullptr);
    EXPECT_EQ(garage.shownTruck()->name, "CargoTruck1");
    EXPECT_TRUE(garage.shown("Canvas/LockBadge"));
    garage.press("UpgradesButton");
    EXPECT_FALSE(garage.shown(kUpgrades));
}

} // namespace
