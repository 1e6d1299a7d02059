#include "app/CargoDriver.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/WheelCollider.h"
#include "engine/ui/Text.h"
#include "game/cargo/CargoMapData.h"
#include "game/cargo/FinishTrigger.h"
#include "game/cargo/ItemManager.h"
#include "game/menus/scene_names.h"
#include "game/vehicle/InputSystem.h"
#include "game/vehicle/VehicleController2017.h"
#include "platform/vehicle/Chassis.h"
#include "platform/vehicle/VehicleMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

namespace cm = game::cargo_map;
using engine::Vec3;

namespace {

const std::string kHorizontal = "Horizontal";
const std::string kVertical = "Vertical";
constexpr double kStuckSeconds = 20;
constexpr double kFlippedSeconds = 2;
constexpr double kCargoGoneSeconds = 3;
constexpr double kTimeoutSeconds = 12 * 60;
constexpr double kTraceSeconds = 5;
constexpr float kUpsideDown = 0.5f;  // the truck's up axis this low or lower: on its side or roof
constexpr float kFullLockSpeed = 30; // mph, above which VehicleController2017's steering narrows
constexpr float kNarrowSpeed = 5;    // m/s between barriers
constexpr float kReactionSeconds = 0.6f;

// What the bot allows itself with a load on the bed: gentle in bends, slow over bumps.
DrivingLimits cargoLimits(float topSpeed) {
    DrivingLimits limits;
    limits.topSpeed = topSpeed;
    limits.lateralPull = 1.0f;
    limits.verticalPull = 1.2f;
    limits.braking = 1.0f;
    limits.leastBraking = 0.3f;
    return limits;
}

std::string metres(float m) { return std::to_string(static_cast<int>(std::lround(m))); }

std::string decimal(float value, int places) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", places, static_cast<double>(value));
    return text;
}

} // namespace

std::string CargoDriver::start(engine::World& world, int level) {
    level_ = level;
    truck_ = world.findWithTag(game::scene_names::kPlayerTag);
    controller_ = truck_ ? truck_->getComponent<game::VehicleController2017>() : nullptr;
    controls_ = world.findObjectOfType<game::InputSystem>();
    run_ = world.findObjectOfType<game::ItemManager>();
    finish_ = world.findObjectOfType<game::FinishTrigger>();
    if (!truck_) return "no truck in the scene";
    // The six-wheeled trucks' drive model only: not the rig with a trailer.
    if (!controller_) return "the truck has no VehicleController2017 for the bot to drive";
    if (!controls_ || controls_->controller.get() != controller_.get()) return "no InputSystem driving the truck";
    if (controls_->controllType != game::InputType::Keyboard) return "the controls are not on the keyboard";
    if (!run_) return "no ItemManager in the scene";
    if (!finish_) return "no finish zone in the level";
    if (controller_->Wheel_Colliders.size() < 6) return "the truck has fewer than six wheels";
    if (level < 0 || level >= static_cast<int>(cm::cargoLevels().size())) return "no way in the map data for the level";

    // The truck's geometry, for the steering: front axle and the middle of the driven axles.
    auto localZ = [&](size_t i) { return controller_->Wheel_Colliders[i]->transform().localPosition().z; };
    const float front = (localZ(0) + localZ(1)) / 2;
    rearAxle_ = (localZ(2) + localZ(3) + localZ(4) + localZ(5)) / 4;
    wheelbase_ = std::max(1.0f, front - rearAxle_);

    // The level's way up to the middle of the finish zone, where the truck should come to rest.
    const cm::CargoNetwork network;
    const cm::LevelPlan plan = network.plan(static_cast<size_t>(level));
    const cm::CargoLevel& data = cm::cargoLevels()[static_cast<size_t>(level)];
    std::vector<game::map::CurvePoint> route;
    for (const game::map::CurvePoint& p : plan.route)
        if (p.distance <= data.finish) route.push_back(p);
    const float topSpeed = std::min(15.0f, controller_->maxSpeed / platform::kMphPerMs * 0.8f);
    way_ = WayFollower(std::move(route), cargoLimits(topSpeed));
    for (const cm::Narrow& narrow : data.narrows) way_.limitStretch(narrow.from - 12, narrow.to + 6, kNarrowSpeed);
    way_.plan();

    // The cargo: whatever tagged "Item" stands on the truck now.
    cargo_.clear();
    float sumZ = 0;
    const engine::Transform& t = truck_->transform();
    for (engine::GameObject* item : world.findAllWithTag(game::scene_names::kItemTag)) {
        const Vec3 local = t.inverseTransformPoint(item->transform().position());
        if (std::abs(local.x) < 2 && std::abs(local.z) < 6 && local.y > 0.5f && local.y < 5) {
            cargo_.push_back(item);
            sumZ += local.z;
        }
    }
    cargoCentreZ_ = cargo_.empty() ? 0 : sumZ / static_cast<float>(cargo_.size());
    if (cargo_.empty()) engine::Log::warning("cargo level " + std::to_string(level + 1) + ": the truck carries no cargo");

    startCoins_ = run_->TotalScore;
    runStart_ = world.time().time();
    lastProgressTime_ = runStart_;
    bestProgress_ = 0;
    upsideDownSince_ = -1;
    cargoGoneSince_ = -1;
    throttling_ = false;
    wasOnBoard_.assign(cargo_.size(), true);
    leastFuel_ = run_->TotalFuel;
    widestOffset_ = 0;
    nextTrace_ = runStart_;
    failure_.clear();
    return "";
}

// On the bed: within the truck's width, above its frame, not far ahead of or behind the load.
bool CargoDriver::onBoard(const engine::GameObject& item) const {
    const Vec3 local = truck_->transform().inverseTransformPoint(item.transform().position());
    return std::abs(local.x) < 1.5f && local.y > 0.8f && std::abs(local.z - cargoCentreZ_) < 4;
}

int CargoDriver::cargoOnBoard() const {
    int count = 0;
    for (const engine::Ref<engine::GameObject>& item : cargo_)
        if (item && onBoard(*item)) ++count;
    return count;
}

void CargoDriver::releaseControls(engine::Input& input) const {
    input.clearInjectedAxis(kHorizontal);
    input.clearInjectedAxis(kVertical);
}

std::string CargoDriver::where() const { return "at " + metres(bestProgress_) + " m of " + metres(way_.length()) + " m"; }

bool CargoDriver::failWith(const std::string& reason) {
    failure_ = reason;
    return false;
}

// The run's own signs of an end, then the bot's: stuck, on its side, out of time, no cargo.
bool CargoDriver::watch(engine::World& world) {
    const double now = world.time().time();
    if (!truck_ || !controller_ || !run_ || !finish_) return failWith("the truck or the run is gone");
    if (finish_->Entered) {
        finishTime_ = run_->currentTime && !run_->currentTime->text.empty() ? run_->currentTime->text : run_->ReadCurrentTIme();
        coinsEarned_ = run_->TotalScore - startCoins_;
        fuelLeft_ = run_->TotalFuel;
        engine::Log::info("cargo level " + std::to_string(level_ + 1) + ": " + std::to_string(cargoOnBoard()) + " of " +
                          std::to_string(cargo_.size()) + " cargo items on board at the finish, the tank never below " +
                          std::to_string(leastFuel_) + " units, at most " + decimal(widestOffset_, 2) + " m off the middle of the road");
        return false;
    }
    if ((run_->finishMenu && run_->finishMenu->activeSelf()) || run_->TotalFuel < 0) return failWith("out of fuel " + where());
    if (truck_->transform().up().y < kUpsideDown) {
        if (upsideDownSince_ < 0) upsideDownSince_ = now;
        if (now - upsideDownSince_ > kFlippedSeconds) return failWith("flipped " + where());
    } else {
        upsideDownSince_ = -1;
    }
    if (!cargo_.empty() && cargoOnBoard() == 0) {
        if (cargoGoneSince_ < 0) cargoGoneSince_ = now;
        if (now - cargoGoneSince_ > kCargoGoneSeconds) return failWith("lost all cargo " + where());
    } else {
        cargoGoneSince_ = -1;
    }
    if (now - lastProgressTime_ > kStuckSeconds) return failWith("stuck " + where());
    if (now - runStart_ > kTimeoutSeconds) return failWith("timeout " + where());
    return true;
}

CargoDriver::State CargoDriver::drive(engine::World& world) {
    auto* input = world.system<engine::Input>();
    if (!input) return failWith("no input system"), State::Failed;
    if (!watch(world)) {
        if (failure_.empty()) {
            // The finish: the hand brake until the run stops the truck.
            input->injectAxis(kHorizontal, 0);
            input->injectAxis(kVertical, -1);
            return State::Finished;
        }
        releaseControls(*input);
        return State::Failed;
    }
    const engine::Transform& t = truck_->transform();
    const Vec3 forward = t.forward();
    const Vec3 rearAxle = t.position() + forward * rearAxle_;
    way_.locate(rearAxle);
    if (way_.along() > bestProgress_ + 1) {
        bestProgress_ = way_.along();
        lastProgressTime_ = world.time().time();
    }
    const float speed = controller_->localVel.z;
    widestOffset_ = std::max(widestOffset_, std::abs(way_.offset(rearAxle)));
    leastFuel_ = std::min(leastFuel_, run_->TotalFuel);
    trace(world.time().time(), speed);
    const float wheelAngle = way_.steerAngle(rearAxle, forward, wheelbase_, speed);
    const float lock = std::min(controller_->maxSteer,
                                platform::inverseSteerLimit(controller_->maxSteer, controller_->currentSpeed, kFullLockSpeed));
    input->injectAxis(kHorizontal, std::clamp(wheelAngle / std::max(lock, 1.0f), -1.0f, 1.0f));
    pace(*input, speed);
    return State::Driving;
}

// Which piece of cargo falls off where, and (with --log debug) how the run goes every few
// seconds: what a level's maker needs to see where a level is too hard.
void CargoDriver::trace(double now, float speed) {
    auto level = [&] { return "cargo level " + std::to_string(level_ + 1) + ": "; }; // only when there is something to say
    for (size_t i = 0; i < cargo_.size(); ++i) {
        const bool here = cargo_[i] && onBoard(*cargo_[i]);
        if (wasOnBoard_[i] && !here)
            engine::Log::info(level() + (cargo_[i] ? cargo_[i]->name : std::string("a cargo item")) + " fell off at " +
                              metres(way_.along()) + " m, at " + decimal(speed, 1) + " m/s");
        wasOnBoard_[i] = here;
    }
    if (now < nextTrace_) return;
    nextTrace_ = now + kTraceSeconds;
    engine::Log::debug(level() + metres(way_.along()) + " m, " + decimal(speed, 1) + " m/s (plan " +
                       decimal(way_.plannedSpeedAt(way_.along()), 1) + "), fuel " + std::to_string(run_->TotalFuel) + ", cargo " +
                       std::to_string(cargoOnBoard()) + ", " + decimal(way_.offset(truck_->transform().position()), 2) +
                       " m right of the middle");
}

// Keys, not a pedal: full throttle, nothing (the truck coasts against a light brake) or the
// hand brake, chosen each frame to hold the planned speed.
void CargoDriver::pace(engine::Input& input, float speed) {
    const float wanted = way_.wantedSpeed(speed, kReactionSeconds, wheelbase_);
    const float error = wanted - speed;
    if (throttling_) throttling_ = error > -0.1f;
    else throttling_ = error > 0.4f;
    float keys = throttling_ ? 1.0f : 0.0f;
    if (error < -1.0f || (wanted < 0.3f && speed > 0.2f)) keys = -1;
    input.injectAxis(kVertical, keys);
}

} // namespace app
