#pragma once
#include "app/WayFollower.h"
#include "engine/core/Ref.h"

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

// A bot at the keys of one cargo run in the play scene: it drives the six-wheeled truck with
// the keys' axes its InputSystem reads (throttle, hand brake, steering) along the level's way
// from the map data, slowly in bends, over bumps and between barriers, to a stop in the finish
// zone; it watches the run for its end: the finish, an empty tank, or the truck stuck, on its
// side, out of time or without cargo. It never moves the truck itself.
class CargoDriver {
public:
    enum class State { Driving, Finished, Failed };

    // Takes the run in hand: the truck, its controls, the run manager and the finish zone of the
    // level (0-based) that the scene shows. Empty when ready, else what is missing.
    std::string start(engine::World& world, int level);
    // One frame: watch, then steer and pace.
    State drive(engine::World& world);

    // Why the run failed, saying how far along it got.
    const std::string& failure() const { return failure_; }
    // At the finish: the run's clock, the coins that run earned and the fuel units left.
    const std::string& finishTime() const { return finishTime_; }
    int coinsEarned() const { return coinsEarned_; }
    int fuelLeft() const { return fuelLeft_; }

    void releaseControls(engine::Input& input) const;

private:
    bool watch(engine::World& world);
    bool failWith(const std::string& reason);
    void pace(engine::Input& input, float speed);
    int cargoOnBoard() const;
    bool onBoard(const engine::GameObject& item) const;
    void trace(double now, float speed);
    std::string where() const;

    int level_ = 0;
    engine::Ref<engine::GameObject> truck_;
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
    std::vector<bool> wasOnBoard_; // by cargo item, as the last frame saw it
    int leastFuel_ = 0;      // the lowest the tank got on the way
    float widestOffset_ = 0; // metres off the middle of the road, the most so far
    double nextTrace_ = 0;

    std::string failure_;
    std::string finishTime_;
    int coinsEarned_ = 0;
    int fuelLeft_ = 0;
};

} // namespace app
