/*
 * Drives the game's economy from start to end as a state machine that step advances once a frame.
 * Most handlers tap a button in one visit and compare the preference store in a later one, with
 * coinsBefore_ and priceAsked_ carrying the expected sums between the two. Scene changes go
 * through expectScene, which holds the handlers back until sceneLoaded sees the awaited scene and
 * moves on to the phase set for it. Level 1 is played by a nested CargoBot that takes over the
 * frames until it ends. A failed check moves to Done, so a handler must return as soon as one
 * fails.
 */
#include "app/EconomyBot.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/menus/LevelSelect.h"
#include "game/menus/VehicleSelect.h"
#include "game/menus/saved_state.h"
#include "game/menus/scene_names.h"
#include "game/vehicle/ColorLoader.h"
#include "game/vehicle/ColorPicker.h"
#include "game/vehicle/UpgradeSystem.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace app {

namespace ss = game::saved_state;

namespace {

const std::string kMainMenu = game::scene_names::kMainMenu;
const std::string kLevelMenu = "CargoMenu";
const std::string kGarage = "Garage";
const std::string kLoadSceneOp = "LoadLevel";
const std::string kSelectLevelOp = "SelectLevel";
const std::string kNextTruckOp = "NextVehicle";
const std::string kPreviousTruckOp = "PrevVehicle";
const std::string kBuyTruckOp = "BuyVehicle";
const std::string kHidePanelOp = "SetFalse"; // the truck panel's back button
const std::string kPaintOp = "SetColor";
const std::string kUpgradeMenuOp = "ToggleUpgradeMenu";
constexpr int kTruck = 1;  // the truck bought: the first one with a price
constexpr int kPaint = 3;  // the paint button tapped, one that is not the trucks' first paint
// What the shopping costs: the truck and one engine, speed and fuel upgrade. An upgrade takes
// coins above its price, so one coin more than the sum.
constexpr int kShoppingCoins = 10000 + 400 + 400 + 300 + 1;
constexpr int kMenuFrames = 30;
constexpr int kTapFrames = 5;
// 3600 frames, a minute at 60 frames a second.
constexpr int kSceneFrames = 60 * 60;
// Bounds the menu loops, so a button that has no effect ends in a failure rather than endless
// tapping.
constexpr int kMostMenuTaps = 12;
constexpr int kEarningRuns = 10; // about six reach the shopping coins from a fresh store

const std::string kTruckName = ss::truckKey(kTruck);

// Ties a button's operation to the store key it should raise and the price list it charges from,
// so upgrades() can treat the three kinds alike.
struct UpgradeKind {
    const char* name;
    const char* op;
    std::string (*key)(int truckId);
    std::vector<int32_t> game::UpgradeSystem::*prices;
};

const UpgradeKind kUpgrades[] = {
    {"engine", "EngineUpgrade", ss::engineKey, &game::UpgradeSystem::enginePrice},
    {"speed", "SpeedUpgrade", ss::speedKey, &game::UpgradeSystem::speedPrice},
    {"fuel", "FuelUpgrade", ss::fuelKey, &game::UpgradeSystem::fuelPrice},
};

// The coins as the store holds them, never below zero.
bool coinsHold(engine::PreferenceStore& store, int expected, std::string& mismatch) {
    const int coins = store.getInt(ss::kCoins);
    // Tested before the comparison, so a negative balance is a mismatch even when the expected sum
    // is negative too: 300 coins less a price of 400 must not pass as -100.
    if (coins < 0) mismatch = "\"Coins\" is " + std::to_string(coins) + ", below 0";
    else if (coins != expected) mismatch = "\"Coins\" is " + std::to_string(coins) + ", not " + std::to_string(expected);
    else return true;
    return false;
}

} // namespace

// The wait gives the first scene the same settling time that sceneLoaded gives later ones.
EconomyBot::EconomyBot(int earningRuns) : earningRuns_(earningRuns), waitFrames_(kMenuFrames) {}

std::unique_ptr<Bot> EconomyBot::parse(const std::string& plan, std::string&) {
    // Another plan gives null and leaves the error text untouched.
    if (plan != "economy") return nullptr;
    return std::make_unique<EconomyBot>(kEarningRuns);
}

// ---------------------------------------------------------------- checks and lines

void EconomyBot::passed(const std::string& step) {
    std::printf("economy: %s ok\n", step.c_str());
    std::fflush(stdout);
}

void EconomyBot::fail(const std::string& what) {
    std::printf("economy: failed: %s\n", what.c_str());
    std::fflush(stdout);
    // failed_ makes the exit code 1, finished_ tells the caller to stop, and Done keeps step from
    // doing more if it is called again.
    failed_ = true;
    finished_ = true;
    phase_ = Phase::Done;
}

// Hands the condition back so callers can write "if (!check(...)) return;". The message is built
// before the call even when the check holds, so it must not read anything the condition is there
// to guard.
bool EconomyBot::check(bool holds, const std::string& what) {
    if (!holds) fail(what);
    return holds;
}

bool EconomyBot::tapOrFail(engine::World& world, const std::string& op) {
    return check(finger_.tap(world, op), "no button for \"" + op + "\" in \"" + world.activeSceneName() + "\"");
}

bool EconomyBot::tapOrFail(engine::World& world, const std::string& op, const engine::OpArg& arg) {
    return check(finger_.tap(world, op, arg), "no button for \"" + op + "\" in \"" + world.activeSceneName() + "\"");
}

// Leaves phase_ alone: the next phase takes effect only when the scene has loaded. Until then the
// non-empty awaitedScene_ keeps step from running a handler against the old scene.
void EconomyBot::expectScene(Phase next, const std::string& scene) {
    afterLoad_ = next;
    awaitedScene_ = scene;
    idleFrames_ = 0;
}

// ---------------------------------------------------------------- the frame

void EconomyBot::step(engine::World& world) {
    // The order of the blocks below matters: a nested run gets the frame to itself, then a held
    // finger is lifted, then a scene load is noticed, then waits are counted down, and only then
    // does the phase act.
    if (phase_ == Phase::Done) return;
    if (run_) {
        if (!run_->finished()) {
            run_->step(world);
            // Its last tap (the Exit button) loads the main menu from the next frame on.
            if (run_->finished()) seenLoads_ = world.sceneLoadCount();
            return;
        }
        run_->step(world); // lifts the finger from that Exit button
        // Success needs both the finish line, which set the flag in startRun's callback, and a
        // zero exit code.
        runFinished_ = runFinished_ && run_->exitCode() == 0;
        run_.reset();
        if (!check(runFinished_, "the cargo level 1 run did not finish")) return;
        // Waits for the main menu but keeps the same phase, so earn or play is entered again there
        // to settle the run's coins.
        expectScene(phase_, kMainMenu);
        return;
    }
    // The lift uses up the frame, so a press and its release fall in different frames.
    if (finger_.lift(world)) return;
    // Compares load counts rather than scene names, so loading the same scene again is noticed as
    // well.
    if (world.sceneLoadCount() != seenLoads_) {
        seenLoads_ = world.sceneLoadCount();
        sceneLoaded(world);
        if (phase_ == Phase::Done) return;
    }
    // Counts frames only while a load is awaited; expectScene sets the count back to zero.
    if (!awaitedScene_.empty()) {
        if (++idleFrames_ > kSceneFrames) fail("\"" + awaitedScene_ + "\" did not load within a minute");
        return;
    }
    // Gives the scene or panel time to react to the last load or tap before a handler looks at it.
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }
    switch (phase_) {
    case Phase::Earning: earn(world); break;
    case Phase::LevelMenu: levelMenu(world); break;
    case Phase::TruckShop: truckShop(world); break;
    case Phase::Garage: garage(world); break;
    case Phase::Paint: paint(world); break;
    case Phase::Upgrades: upgrades(world); break;
    case Phase::ToMenuForPlay:
        if (tapOrFail(world, kLoadSceneOp, engine::OpArg(kMainMenu))) expectScene(Phase::ToMainForPlay, kMainMenu);
        break;
    case Phase::ToMainForPlay:
    case Phase::Playing: play(world); break;
    case Phase::ToGarage: toGarage(world); break;
    case Phase::Done: break;
    }
}

void EconomyBot::sceneLoaded(engine::World& world) {
    const std::string& scene = world.activeSceneName();
    if (awaitedScene_.empty()) {
        // The program's first scene: the bot starts from the main menu.
        if (phase_ == Phase::Earning && runsPlayed_ == 0 && scene == kMainMenu) return;
        // A load nobody asked for means a tap did something else, so it ends the test.
        return fail("\"" + scene + "\" loaded where the bot did not expect a scene");
    }
    if (scene != awaitedScene_) return fail("\"" + scene + "\" loaded, not \"" + awaitedScene_ + "\"");
    // Cleared so that the next load counts as unexpected unless expectScene is called again. The
    // tap count and tapped_ are reset below because the phases share them.
    awaitedScene_.clear();
    phase_ = afterLoad_;
    menuTaps_ = 0;
    tapped_ = false;
    waitFrames_ = kMenuFrames;
}

// ---------------------------------------------------------------- level 1 runs

void EconomyBot::startRun(engine::World& world) {
    // The balance before the run, which runOver adds the reported earnings to.
    coinsBefore_ = world.prefs().getInt(ss::kCoins);
    // -1 stands for no report yet, which keeps a run that earned 0 coins apart from one that gave
    // no figure.
    runCoins_ = -1;
    runFinished_ = false;
    ++runsPlayed_;
    // The run's own lines go out as they are; the finish line says what the run earned.
    const int truck = phase_ == Phase::Playing ? kTruck + 1 : 1;
    // The earning runs use truck number 1 and the last run uses kTruck + 1, which is 2, so these
    // numbers sit one above the shop's IDs. The callback captures this bot, which owns the run.
    run_ = std::make_unique<CargoBot>(1, truck, [this](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        const std::string finishedMark = "cargo level 1: finished";
        const std::string coinsMark = ", coins ";
        const size_t coins = line.find(coinsMark);
        // rfind from position 0 is a prefix test. Lines that do not start with the finish mark, or
        // carry no coins, are just printed.
        if (line.rfind(finishedMark, 0) != 0 || coins == std::string::npos) return;
        runFinished_ = true;
        // Reads the digits after the mark: "cargo level 1: finished, coins 250" gives 250.
        runCoins_ = std::atoi(line.c_str() + coins + coinsMark.size());
    });
}

// The store after a run: the coins the run said it earned, added to what was there.
bool EconomyBot::runOver(engine::World& world) {
    if (!check(runCoins_ >= 0, "the run's finish line gave no coins")) return false;
    std::string mismatch;
    if (!check(coinsHold(world.prefs(), coinsBefore_ + runCoins_, mismatch), "after the level 1 run: " + mismatch)) return false;
    // Cleared so that one run's report cannot be counted twice.
    runCoins_ = -1;
    return true;
}

void EconomyBot::earn(engine::World& world) {
    engine::PreferenceStore& store = world.prefs();
    // The first visit has no run to settle; each later one comes after a run has returned to the
    // main menu.
    if (runsPlayed_ > 0) {
        if (!runOver(world)) return;
        passed("level 1 run " + std::to_string(runsPlayed_) + " (" + std::to_string(store.getInt(ss::kCoins)) + " coins held)");
    }
    const int coins = store.getInt(ss::kCoins);
    if (coins < kShoppingCoins && runsPlayed_ < earningRuns_) return startRun(world);
    // Reached when the runs are used up and the coins still fall short. With 9000 held, the store
    // is raised to 11101 and the line reports 2101 seeded.
    if (coins < kShoppingCoins) {
        store.setInt(ss::kCoins, kShoppingCoins);
        std::printf("economy: seeded %d coins for the test\n", kShoppingCoins - coins);
        std::fflush(stdout);
    }
    if (tapOrFail(world, kLoadSceneOp, engine::OpArg(kLevelMenu))) expectScene(Phase::LevelMenu, kLevelMenu);
}

// ---------------------------------------------------------------- the shop

// Level 1's button (bought by the runs) opens the truck panel.
void EconomyBot::levelMenu(engine::World& world) {
    auto* menu = world.findObjectOfType<game::LevelSelect>();
    if (!check(menu != nullptr, "no level menu in \"" + world.activeSceneName() + "\"")) return;
    // Looked at before tapping, so the visit after a successful tap moves on instead of tapping
    // the level again.
    if (menu->CarSelectMenu && menu->CarSelectMenu->activeSelf()) {
        phase_ = Phase::TruckShop;
        menuTaps_ = 0;
        return;
    }
    if (!check(++menuTaps_ <= kMostMenuTaps, "level button 1 does not open the truck panel")) return;
    // The button's argument counts from zero, so 0 is level 1.
    tapOrFail(world, kSelectLevelOp, engine::OpArg(0));
    waitFrames_ = kTapFrames;
}

void EconomyBot::truckShop(engine::World& world) {
    auto* shop = world.findObjectOfType<game::VehicleSelect>();
    if (!check(shop != nullptr, "no truck shop in \"" + world.activeSceneName() + "\"")) return;
    // Visits that buy and check count towards the limit as well as those that browse.
    if (!check(++menuTaps_ <= kMostMenuTaps, "the truck shop does not come to " + kTruckName)) return;
    waitFrames_ = kTapFrames;
    engine::PreferenceStore& store = world.prefs();
    // The buy button went down on an earlier visit, so the store should now show the truck as
    // owned and the coins reduced by exactly the price.
    if (tapped_) {
        std::string mismatch;
        if (!check(store.getInt(kTruckName) == ss::kOn, "after the buy button: \"" + kTruckName + "\" is " +
                                                            std::to_string(store.getInt(kTruckName)) + ", not 3"))
            return;
        if (!check(coinsHold(store, coinsBefore_ - priceAsked_, mismatch), "after buying " + kTruckName + ": " + mismatch)) return;
        passed("buy " + kTruckName + " for " + std::to_string(priceAsked_) + " coins");
        // Both are shared with later phases and no scene loads in between to reset them.
        tapped_ = false;
        menuTaps_ = 0;
        phase_ = Phase::ToGarage;
        return;
    }
    // One step per visit towards the wanted truck: from ID 0 it taps next, from ID 3 previous, and
    // the ID is read afresh after the wait.
    if (shop->ID != kTruck) {
        tapOrFail(world, kTruck > shop->ID ? kNextTruckOp : kPreviousTruckOp);
        return;
    }
    // A truck owned already would make the check after the tap prove nothing.
    if (!check(!ss::flag(store, kTruckName), kTruckName + " is owned before the bot bought it")) return;
    if (!check(kTruck < static_cast<int>(shop->Values.size()), "the shop has no price for " + kTruckName)) return;
    // Balance and price are noted before the tap, because the purchase changes the balance.
    coinsBefore_ = store.getInt(ss::kCoins);
    priceAsked_ = shop->Values[static_cast<size_t>(kTruck)];
    tapped_ = tapOrFail(world, kBuyTruckOp);
}

// ---------------------------------------------------------------- the garage

// The garage button sits on the level panel: back from the truck panel first.
void EconomyBot::toGarage(engine::World& world) {
    // Looks for the garage button first; while it is not found, the back button is tapped and the
    // search repeats after the wait.
    if (ScreenTapper::find(world, kLoadSceneOp, engine::OpArg(kGarage))) {
        if (tapOrFail(world, kLoadSceneOp, engine::OpArg(kGarage))) expectScene(Phase::Garage, kGarage);
        return;
    }
    if (!check(++menuTaps_ <= kMostMenuTaps, "the truck panel's back button does not show the garage button")) return;
    tapOrFail(world, kHidePanelOp);
    waitFrames_ = kTapFrames;
}

void EconomyBot::garage(engine::World& world) {
    auto* shop = world.findObjectOfType<game::VehicleSelect>();
    if (!check(shop != nullptr, "no truck stand in \"" + world.activeSceneName() + "\"")) return;
    if (!check(++menuTaps_ <= kMostMenuTaps, "the garage does not come to " + kTruckName)) return;
    waitFrames_ = kTapFrames;
    if (shop->ID != kTruck) {
        tapOrFail(world, kTruck > shop->ID ? kNextTruckOp : kPreviousTruckOp);
        return;
    }
    // The stand and the stored choice must agree before painting and upgrading, since the later
    // checks read keys belonging to kTruck.
    const int shown = world.prefs().getInt(ss::kTruckID);
    if (!check(shown == kTruck, "the garage shows " + kTruckName + " but \"TruckID\" is " + std::to_string(shown))) return;
    phase_ = Phase::Paint;
    menuTaps_ = 0;
}

// The paint button stores where its paint sits in the truck's own palette.
void EconomyBot::paint(engine::World& world) {
    auto* picker = world.findObjectOfType<game::ColorPicker>();
    engine::GameObject* shown = world.findWithTag(game::scene_names::kPlayerTag);
    // Two colour lists are needed: the picker's, which the buttons index, and the truck's own
    // palette, which the stored number indexes.
    auto* loader = shown ? shown->getComponentInChildren<game::ColorLoader>() : nullptr;
    if (!check(picker && loader, "no paint buttons or no painted truck in \"" + world.activeSceneName() + "\"")) return;
    if (!check(kPaint < static_cast<int>(picker->Colors.size()), "the garage has no paint " + std::to_string(kPaint))) return;
    engine::PreferenceStore& store = world.prefs();
    const std::string key = ss::truckColorKey(kTruck);
    if (!tapped_) {
        // The key must be absent now, so that finding it after the tap shows that the tap wrote
        // it.
        if (!check(!store.hasKey(key), "\"" + key + "\" is in the store before painting")) return;
        tapped_ = tapOrFail(world, kPaintOp, engine::OpArg(kPaint));
        waitFrames_ = kTapFrames;
        return;
    }
    const int stored = store.getInt(key);
    // The range test guards the indexing in the check below, where && stops before the palette is
    // read.
    const bool inPalette = store.hasKey(key) && stored >= 0 && stored < static_cast<int>(loader->Colors.size());
    // Compares colours, not indexes. Button 3 may be stored as 5, provided the palette's entry 5
    // is the same colour as the picker's entry 3.
    if (!check(inPalette && loader->Colors[static_cast<size_t>(stored)] == picker->Colors[static_cast<size_t>(kPaint)],
               "after paint button " + std::to_string(kPaint) + ": \"" + key + "\" is " +
                   (store.hasKey(key) ? std::to_string(stored) : std::string("missing")) + ", not that paint's place in the palette"))
        return;
    passed("paint " + kTruckName + " (\"" + key + "\" = " + std::to_string(stored) + ")");
    tapped_ = false;
    // Kept for play(), which checks that the paint survives a run.
    paintPicked_ = stored;
    phase_ = Phase::Upgrades;
    upgradeStep_ = -1; // the upgrade panel opens first
}

void EconomyBot::upgrades(engine::World& world) {
    auto* system = world.findObjectOfType<game::UpgradeSystem>();
    if (!check(system != nullptr, "no upgrades in \"" + world.activeSceneName() + "\"")) return;
    waitFrames_ = kTapFrames;
    // The panel takes a visit of its own; after it, each upgrade takes two, one to tap and one to
    // check.
    if (upgradeStep_ < 0) {
        if (tapOrFail(world, kUpgradeMenuOp)) upgradeStep_ = 0;
        return;
    }
    engine::PreferenceStore& store = world.prefs();
    const UpgradeKind& kind = kUpgrades[upgradeStep_];
    const std::string key = kind.key(kTruck);
    if (!tapped_) {
        if (!check(store.getInt(key) == 0, "\"" + key + "\" is " + std::to_string(store.getInt(key)) + " before the first upgrade")) return;
        // The pointer to member picks this kind's list out of the live system, so the sum checked
        // follows the garage's own prices.
        const std::vector<int32_t>& prices = system->*kind.prices;
        if (!check(!prices.empty(), std::string("the garage has no ") + kind.name + " prices")) return;
        coinsBefore_ = store.getInt(ss::kCoins);
        // The first entry is the price of the first upgrade; the level was checked to be 0 just
        // above.
        priceAsked_ = prices.front();
        tapped_ = tapOrFail(world, kind.op);
        return;
    }
    std::string mismatch;
    if (!check(store.getInt(key) == 1, std::string("after the ") + kind.name + " button: \"" + key + "\" is " +
                                           std::to_string(store.getInt(key)) + ", not 1"))
        return;
    if (!check(coinsHold(store, coinsBefore_ - priceAsked_, mismatch), std::string("after the ") + kind.name + " upgrade: " + mismatch))
        return;
    passed(std::string(kind.name) + " upgrade for " + kTruckName + " (\"" + key + "\" = 1) for " + std::to_string(priceAsked_) + " coins");
    tapped_ = false;
    // The index runs 0, 1, 2; at 3 the table is done and the bot leaves the garage. It goes by way
    // of the level menu to the main menu, where the last run starts.
    if (++upgradeStep_ < static_cast<int>(std::size(kUpgrades))) return;
    if (tapOrFail(world, kLoadSceneOp, engine::OpArg(kLevelMenu))) expectScene(Phase::ToMenuForPlay, kLevelMenu);
}

// ---------------------------------------------------------------- the run with the new truck

void EconomyBot::play(engine::World& world) {
    if (phase_ == Phase::ToMainForPlay) {
        // Must come before startRun, which picks the bought truck only when the phase is Playing.
        phase_ = Phase::Playing;
        return startRun(world);
    }
    // This part is reached once the run has ended and the main menu is back. The coins are settled
    // first, then the truck, paint and upgrades are read again to see that playing left them
    // alone.
    if (!runOver(world)) return;
    engine::PreferenceStore& store = world.prefs();
    if (!check(store.getInt(kTruckName) == ss::kOn, "after the run: \"" + kTruckName + "\" is " + std::to_string(store.getInt(kTruckName))))
        return;
    if (!check(store.getInt(ss::truckColorKey(kTruck)) == paintPicked_, "after the run: the paint of " + kTruckName + " changed"))
        return;
    for (const UpgradeKind& kind : kUpgrades)
        if (!check(store.getInt(kind.key(kTruck)) == 1, "after the run: \"" + kind.key(kTruck) + "\" is not 1")) return;
    passed("level 1 with " + kTruckName + " (" + std::to_string(store.getInt(ss::kCoins)) + " coins held)");
    // failed_ is still false here, so the exit code is 0.
    phase_ = Phase::Done;
    finished_ = true;
}

} // namespace app
