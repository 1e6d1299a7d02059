#pragma once
#include "app/Bot.h"
#include "app/ScreenTapper.h"
#include "app/WayFollower.h"
#include "engine/core/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Input;
class World;
}

namespace game {
class FinishTrigger;
class InputSystem;
class ItemManager;
class VehicleController2017;
}

namespace app {

// Plays the cargo mode's levels as a player at the keyboard would. The bot does not go through
// the cargo menus: it makes their choice itself in the store ("LevelID", "TruckID" and that
// truck owned), then opens "MainLevel" from the main menu. There it drives with
// the keys' axes that the truck's InputSystem reads (throttle, hand brake, steering) along the
// level's way from the map data, slowly in bends and over bumps so the cargo stays on, through
// the fuel stations to the finish, and leaves by the Exit button of the panel that shows (the
// finish or out-of-fuel panel, or the pause panel it opens with Escape). It never moves the truck
// itself. One line per level: "cargo level N: finished in MM:SS, coins C, fuel F" (C the coins
// that run earned, F the fuel units left) or "cargo level N: failed (REASON)", then a total.
class CargoBot : public Bot {
public:
    // Where the lines go: stdout unless given.
    using Report = std::function<void(const std::string& line)>;

    // level 0: every level root of the play scene in order; otherwise that level alone. Both
    // level and truck count from 1.
    CargoBot(int level, int truck, Report report = {});

    void step(engine::World& world) override;
    bool finished() const override { return finished_; }
    // 0 only when every level asked for was finished.
    int exitCode() const override { return failures_ == 0 && completed_ == (onlyLevel_ ? 1 : lastLevel_) ? 0 : 1; }

    // Levels the map data knows: the plan's range.
    static int levelCount();

private:
    enum class Phase { Menu, Loading, Settling, Driving, Stopping, Leaving, Done };

    // Level flow.
    void sceneLoaded(engine::World& world);
    void chooseAndStart(engine::World& world);
    bool startRun(engine::World& world);
    void leave(engine::World& world);
    void fail(engine::World& world, const std::string& reason);
    void stop(const std::string& reason);
    void report(const std::string& line) const;
    std::string where() const;

    // Driving.
    void drive(engine::World& world);
    bool watch(engine::World& world);
    void pace(engine::Input& input, float speed);
    int cargoOnBoard() const;
    void releaseControls(engine::Input& input);
    void trace(double now, float speed);

    Report report_;
    int onlyLevel_;
    int truck_;
    int level_;          // the one being played
    int lastLevel_ = 0;  // known once the play scene has loaded
    int completed_ = 0;
    int failures_ = 0;
    bool finished_ = false;
    Phase phase_ = Phase::Menu;
    uint64_t seenLoads_ = 0;
    int loadsThisLevel_ = 0;
    int waitFrames_;
    int idleFrames_ = 0;       // frames waiting for a scene that does not come
    bool pauseAsked_ = false;  // Escape went down: let it up and look for the pause panel
    ScreenTapper finger_;

    // The run being driven.
    engine::Ref<engine::GameObject> truckObject_;
    engine::Ref<game::VehicleController2017> controller_;
    engine::Ref<game::InputSystem> controls_;
    engine::Ref<game::ItemManager> run_;
    engine::Ref<game::FinishTrigger> finish_;
    std::vector<engine::Ref<engine::GameObject>> cargo_;
    float cargoCentreZ_ = 0;
    WayFollower way_;
    float wheelbase_ = 5;
    float rearAxle_ = -2; // local z of the middle of the driven axles
    int startCoins_ = 0;
    double runStart_ = 0;
    double lastProgressTime_ = 0;
    float bestProgress_ = 0;
    double upsideDownSince_ = -1;
    double cargoGoneSince_ = -1;
    bool throttling_ = false;
    int lastOnBoard_ = 0;
    int leastFuel_ = 0;      // the lowest the tank got on the way
    float widestOffset_ = 0; // metres off the middle of the road, the most so far
    double nextTrace_ = 0;
};

} // namespace app
