#pragma once
#include "app/Bot.h"
#include "app/ScreenTapper.h"
#include "app/WayFollower.h"
#include "engine/core/MathTypes.h"
#include "game/route/RouteMapGeometry.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Input;
class World;
}

namespace platform {
class CarController;
}

namespace game {
class GamePlay;
}

namespace app {

// Plays the route mode as a person would: from the main menu through the vehicle and level
// menus by pressing the real buttons (a pointer down and up at each button's centre), then
// drives each level with the car controller's own game-controller axes along the level's way,
// to the luggage and on to the drop-off, and presses Next on the level-complete panel. One line
// per level on stdout: "route level N: complete in S s, T s left (bus B, green roads)" or
// "route level N: failed (...)". The bus is stepped to with the vehicle menu's Next arrow and
// the roads chosen on its road panel; the play scene must show both.
class RouteBot : public Bot {
public:
    static constexpr int kBusCount = 3;
    // level 0: all twelve in order; otherwise that level alone. bus 1..3 as the menu shows them.
    explicit RouteBot(int level, int bus = 1, bool snow = false);

    void step(engine::World& world) override;
    bool finished() const override { return finished_; }
    int exitCode() const override { return failures_ == 0 && completed_ == wanted() ? 0 : 1; }

private:
    enum class Phase { MainMenu, VehicleMenu, ChooseBus, RoadMenu, LevelMenu, WaitForPlay, Driving, Delivered, Done };

    int wanted() const { return onlyLevel_ ? 1 : 12; }
    void fail(const std::string& reason);
    void finish();

    // Menus.
    void vehicleMenu(engine::World& world);
    void levelMenu(engine::World& world);
    std::string choice() const; // "bus B, snow roads"

    // Driving.
    void startDriving(engine::World& world);
    void drive(engine::World& world);
    void steerAndPace(engine::World& world, platform::CarController& car, bool picked);
    void releaseControls(engine::Input& input);

    int onlyLevel_;
    int bus_;
    bool snow_;
    int stepsToBus_ = 0; // Next presses still to make in the vehicle menu
    int level_;
    int completed_ = 0;
    int failures_ = 0;
    bool finished_ = false;
    Phase phase_ = Phase::MainMenu;
    uint64_t seenLoads_ = 0;
    int settle_ = 0;              // frames to wait before the next menu action
    Phase watchedPhase_ = Phase::MainMenu;
    int idleFrames_ = 0;          // frames spent in the same phase
    ScreenTapper finger_;
    bool reportPending_ = false;            // a level was completed; report it from the level menu

    game::route_map::RouteNetwork network_;
    WayFollower toPickUp_;  // the level's way in the right-hand lane, slow into the pick-up
    WayFollower toDropOff_; // the same way, slow into the drop-off instead
    float wheelbase_ = 5.8f;
    double lastProgressTime_ = 0;
    float bestProgress_ = 0;
    float timeLeft_ = 0;
};

} // namespace app
