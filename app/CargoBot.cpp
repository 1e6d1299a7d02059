#include "app/CargoBot.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/cargo/CargoMapData.h"
#include "game/menus/LevelSelect.h"
#include "game/menus/VehicleSelect.h"
#include "game/menus/saved_state.h"
#include "game/menus/scene_names.h"

#include <cstdio>

namespace app {

namespace ss = game::saved_state;

namespace {

const std::string kMainMenu = game::scene_names::kMainMenu;
const std::string kLevelMenu = "CargoMenu"; // where the main menu's cargo button leads
const std::string kPlayDay = game::scene_names::kCargoPlay;
const std::string kPlayNight = game::scene_names::kCargoPlayNight;
// The operations of the buttons the bot taps.
const std::string kLoadSceneOp = "LoadLevel";
const std::string kSelectLevelOp = "SelectLevel";
const std::string kNextTruckOp = "NextVehicle";
const std::string kPreviousTruckOp = "PrevVehicle";
const std::string kBuyTruckOp = "BuyVehicle";
const std::string kPlayTruckOp = "SelectVehicle";
const std::string kExitOp = "Exit";
constexpr int kMenuFrames = 30;        // a freshly loaded menu starts (and writes its defaults)
constexpr int kTapFrames = 5;          // a tapped button's effect shows
constexpr int kSettleFrames = 60;      // a fresh truck settles on its springs and its cargo on the bed
constexpr int kStopFrames = 4 * 60;    // after the finish: the run stops the truck 3 s later
constexpr int kMostLoadsPerRun = 3;    // the play scene reloads itself once for the screen size
constexpr int kSceneFrames = 60 * 60;  // a scene that has not come after a minute will not
constexpr int kMostMenuTaps = 12;
constexpr int kMostReplays = 20;

bool isPlayScene(const std::string& scene) { return scene == kPlayDay || scene == kPlayNight; }

} // namespace

int CargoBot::levelCount() { return static_cast<int>(game::cargo_map::cargoLevels().size()); }

CargoBot::CargoBot(int level, int truck, Report report)
    : report_(std::move(report)), onlyLevel_(level), truck_(truck), level_(level > 0 ? level : 1), waitFrames_(kMenuFrames) {}

void CargoBot::report(const std::string& line) const {
    if (report_) return report_(line);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Nothing more can be played: the game is not where the bot can go on from.
void CargoBot::stop(const std::string& reason) {
    report("cargo: " + reason);
    ++failures_;
    phase_ = Phase::Done;
    finished_ = true;
}

void CargoBot::step(engine::World& world) {
    if (!world.system<engine::Input>()) return stop("no input system");
    if (finger_.lift(world)) return;
    if (world.sceneLoadCount() != seenLoads_) {
        seenLoads_ = world.sceneLoadCount();
        idleFrames_ = 0;
        sceneLoaded(world);
    }
    if (phase_ == Phase::Done) return;
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }
    switch (phase_) {
    case Phase::MainMenu: mainMenu(world); break;
    case Phase::LevelMenu: levelMenu(world); break;
    case Phase::TruckMenu: truckMenu(world); break;
    case Phase::Settling: startRun(world); break;
    case Phase::Driving: drive(world); break;
    case Phase::Stopping: leave(world); break;
    case Phase::ToLevelMenu:
    case Phase::ToPlay:
    case Phase::ToMainMenu:
        if (++idleFrames_ > kSceneFrames) stop("nothing loaded for a minute in \"" + world.activeSceneName() + "\"");
        break;
    case Phase::Done: break;
    }
}

// ---------------------------------------------------------------- scenes

void CargoBot::sceneLoaded(engine::World& world) {
    const std::string& scene = world.activeSceneName();
    menuTaps_ = 0;
    if (scene == kMainMenu && (phase_ == Phase::MainMenu || phase_ == Phase::ToMainMenu)) {
        phase_ = Phase::MainMenu;
        waitFrames_ = kMenuFrames;
    } else if (scene == kLevelMenu && phase_ == Phase::ToLevelMenu) {
        phase_ = Phase::LevelMenu;
        waitFrames_ = kMenuFrames;
    } else if (isPlayScene(scene) && (phase_ == Phase::ToPlay || phase_ == Phase::Settling || phase_ == Phase::Driving)) {
        // A reload (the scene applying the screen size) starts the run over.
        if (auto* input = world.system<engine::Input>()) driver_.releaseControls(*input);
        if (++loadsThisRun_ > kMostLoadsPerRun) return runFailed(world, "the scene keeps reloading");
        phase_ = Phase::Settling;
        waitFrames_ = kSettleFrames;
    } else {
        stop("\"" + scene + "\" loaded where the bot did not expect it");
    }
}

void CargoBot::mainMenu(engine::World& world) {
    if (!finger_.tap(world, kLoadSceneOp, engine::OpArg(kLevelMenu)))
        return stop("no button in \"" + world.activeSceneName() + "\" opens \"" + kLevelMenu + "\"");
    phase_ = Phase::ToLevelMenu;
}

// The level button: it buys the level when the coins reach its price and chooses it once bought.
// Short of coins, the last level finished is played again for more.
void CargoBot::levelMenu(engine::World& world) {
    auto* menu = world.findObjectOfType<game::LevelSelect>();
    if (!menu) return stop("no level menu in \"" + world.activeSceneName() + "\"");
    lastLevel_ = std::min(static_cast<int>(menu->Locks.size()), levelCount());
    if (menu->CarSelectMenu && menu->CarSelectMenu->activeSelf()) {
        phase_ = Phase::TruckMenu;
        menuTaps_ = 0;
        buyTried_ = false;
        return;
    }
    if (level_ > lastLevel_) return stop("the level menu has " + std::to_string(lastLevel_) + " levels, not " + std::to_string(level_));
    if (menu->Shop && menu->Shop->activeSelf()) return stop("the level menu's shop opened for level " + std::to_string(playing_));
    if (++menuTaps_ > kMostMenuTaps) return stop("level button " + std::to_string(playing_) + " does not open the truck shop");

    engine::PreferenceStore& store = world.prefs();
    const int id = level_ - 1;
    playing_ = level_;
    if (!ss::flag(store, ss::levelKey(id))) {
        const int price = id < static_cast<int>(menu->levelValues.size()) ? menu->levelValues[static_cast<size_t>(id)] : 0;
        const int coins = store.getInt(ss::kCoins);
        if (coins < price && onlyLevel_) {
            ss::setFlag(store, ss::levelKey(id), true);
            report("cargo: opened level " + std::to_string(level_) + " (" + std::to_string(price) + " coins, " + std::to_string(coins) +
                   " held) in the store (\"" + ss::levelKey(id) + "\" = 3) to play it alone");
        } else if (coins < price) {
            if (level_ == 1 || replays_ >= kMostReplays)
                return stop("level " + std::to_string(level_) + " costs " + std::to_string(price) + " coins, " + std::to_string(coins) +
                            " held after " + std::to_string(replays_) + " replays");
            ++replays_;
            playing_ = level_ - 1; // bought already: the button chooses it
        }
    }
    finger_.tap(world, kSelectLevelOp, engine::OpArg(playing_ - 1));
    waitFrames_ = kTapFrames;
}

// The shop's stand: step to the truck, buy it if the coins reach, play.
void CargoBot::truckMenu(engine::World& world) {
    auto* shop = world.findObjectOfType<game::VehicleSelect>();
    if (!shop) return stop("no truck shop in \"" + world.activeSceneName() + "\"");
    const int want = truck_ - 1;
    if (want >= static_cast<int>(shop->vehicles.size()))
        return stop("the shop has " + std::to_string(shop->vehicles.size()) + " trucks, not " + std::to_string(truck_));
    if (++menuTaps_ > kMostMenuTaps) return stop("the truck shop does not come to truck " + std::to_string(truck_));
    waitFrames_ = kTapFrames;
    if (shop->ID != want) {
        finger_.tap(world, want > shop->ID ? kNextTruckOp : kPreviousTruckOp);
        return;
    }
    engine::PreferenceStore& store = world.prefs();
    if (!ss::flag(store, ss::truckKey(want))) {
        if (buyTried_) return stop("the shop's buy button did not buy truck " + std::to_string(truck_));
        const int price = want < static_cast<int>(shop->Values.size()) ? shop->Values[static_cast<size_t>(want)] : 0;
        const int coins = store.getInt(ss::kCoins);
        if (coins >= price) {
            buyTried_ = true;
            finger_.tap(world, kBuyTruckOp);
            return;
        }
        ss::setFlag(store, ss::truckKey(want), true);
        report("cargo: gave truck " + std::to_string(truck_) + " (" + std::to_string(price) + " coins, " + std::to_string(coins) +
               " held) in the store (\"" + ss::truckKey(want) + "\" = 3)");
    }
    if (!finger_.tap(world, kPlayTruckOp)) return stop("no play button in the truck shop");
    loadsThisRun_ = 0;
    phase_ = Phase::ToPlay;
}

// ---------------------------------------------------------------- the run

void CargoBot::startRun(engine::World& world) {
    const std::string missing = driver_.start(world, playing_ - 1);
    if (!missing.empty()) return runFailed(world, missing);
    phase_ = Phase::Driving;
}

void CargoBot::drive(engine::World& world) {
    switch (driver_.drive(world)) {
    case CargoDriver::State::Driving: return;
    case CargoDriver::State::Failed: return runFailed(world, driver_.failure());
    case CargoDriver::State::Finished: break;
    }
    report("cargo level " + std::to_string(playing_) + ": finished in " + driver_.finishTime() + ", coins " +
           std::to_string(driver_.coinsEarned()) + ", fuel " + std::to_string(driver_.fuelLeft()));
    if (playing_ == level_) {
        ++completed_;
        ++level_;
    }
    phase_ = Phase::Stopping;
    waitFrames_ = kStopFrames;
}

void CargoBot::runFailed(engine::World& world, const std::string& reason) {
    report("cargo level " + std::to_string(playing_) + ": failed (" + reason + ")");
    ++failures_;
    if (auto* input = world.system<engine::Input>()) driver_.releaseControls(*input);
    if (playing_ == level_) ++level_; // on with the next level; a failed replay is simply tried again
    phase_ = Phase::Stopping;
    waitFrames_ = 0;
}

// Out by the Exit button of whatever panel shows; with none showing, Escape opens the pause panel.
void CargoBot::leave(engine::World& world) {
    auto* input = world.system<engine::Input>();
    if (pauseAsked_) {
        input->injectKey(engine::Key::Escape, false);
        pauseAsked_ = false;
        waitFrames_ = 2;
        return;
    }
    driver_.releaseControls(*input);
    if (finger_.tap(world, kExitOp, engine::OpArg(kMainMenu))) {
        // The last run done, the bot ends with that tap; the main menu loads from the next frame.
        if (onlyLevel_ || level_ > lastLevel_) return finish();
        phase_ = Phase::ToMainMenu;
        return;
    }
    if (world.time().timeScale() == 0) return stop("the pause panel has no way back to \"" + kMainMenu + "\"");
    input->injectKey(engine::Key::Escape, true);
    pauseAsked_ = true;
}

// Every level asked for has had its run.
void CargoBot::finish() {
    std::string total = "cargo: " + std::to_string(completed_) + " of " + std::to_string(onlyLevel_ ? 1 : lastLevel_) + " levels finished";
    if (replays_ > 0) total += ", " + std::to_string(replays_) + " earlier levels played again for coins";
    report(total);
    phase_ = Phase::Done;
    finished_ = true;
}

} // namespace app
