#pragma once
#include "app/Bot.h"
#include "app/CargoDriver.h"
#include "app/ScreenTapper.h"

#include <functional>
#include <string>

namespace engine {
class World;
}

namespace app {

// Plays the cargo mode as a player does, from the main menu: the cargo button, a level button
// of the level menu (buying the level with the coins earned so far, and replaying the last level
// while they fall short), the truck on the shop's stand, play; then the run at the keys
// (CargoDriver), and out by the Exit button of the panel that shows (the finish or out-of-fuel
// panel, or the pause panel it opens with Escape) back to the main menu. A level or a truck
// played alone that the coins of a fresh store cannot buy is opened in the store first, and the
// bot says so. One line per run: "cargo level N: finished in MM:SS, coins C, fuel F" (C the
// coins that run earned, F the fuel units left) or "cargo level N: failed (REASON)", then a total.
class CargoBot : public Bot {
public:
    // Where the lines go: stdout unless given.
    using Report = std::function<void(const std::string& line)>;

    // level 0: every level of the level menu in order; otherwise that level alone. Both level
    // and truck count from 1.
    CargoBot(int level, int truck, Report report = {});

    void step(engine::World& world) override;
    bool finished() const override { return finished_; }
    // 0 only when every level asked for was finished, and no run failed on the way.
    int exitCode() const override { return failures_ == 0 && completed_ == (onlyLevel_ ? 1 : lastLevel_) ? 0 : 1; }

    // Levels the map data knows: the plan's range.
    static int levelCount();

private:
    enum class Phase { MainMenu, ToLevelMenu, LevelMenu, TruckMenu, ToPlay, Settling, Driving, Stopping, ToMainMenu, Done };

    void sceneLoaded(engine::World& world);
    void mainMenu(engine::World& world);
    void levelMenu(engine::World& world);
    void truckMenu(engine::World& world);
    void startRun(engine::World& world);
    void drive(engine::World& world);
    void leave(engine::World& world);
    void finish();
    void runFailed(engine::World& world, const std::string& reason);
    void stop(const std::string& reason);
    void report(const std::string& line) const;

    Report report_;
    int onlyLevel_;
    int truck_;
    int level_;          // the next level in order (1-based)
    int playing_ = 0;    // the level of the run under way: level_, or an earlier one replayed for coins
    int lastLevel_ = 0;  // the level menu's count, once seen
    int completed_ = 0;  // levels finished in order
    int replays_ = 0;
    int failures_ = 0;
    bool finished_ = false;
    Phase phase_ = Phase::MainMenu;
    uint64_t seenLoads_ = 0;
    int loadsThisRun_ = 0;
    int waitFrames_;
    int idleFrames_ = 0;      // frames waiting for a scene that does not come
    int menuTaps_ = 0;        // taps in the current menu panel, against one that does nothing
    bool buyTried_ = false;   // the shop's buy button was tapped for the truck shown
    bool pauseAsked_ = false; // Escape went down: let it up and look for the pause panel
    ScreenTapper finger_;
    CargoDriver driver_;
};

} // namespace app
