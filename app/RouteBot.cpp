/*
 * Plays the route levels with a phase machine that step() advances, acting only when the phase and
 * the active scene agree. The menu phases choose the bus, the roads and the level, checking stored
 * or visible results along the way. Driving builds two followers over one lane and turns the
 * steering and speed they ask for into injected axes, until a panel shows that the level has
 * ended. A completed level leads back to the level menu, which checks and reports it before the
 * next one starts. Any failure ends the whole run.
 */
#include "app/RouteBot.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/menus/saved_state.h"
#include "game/route/GamePlay.h"
#include "platform/car/CarController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

namespace rm = game::route_map;
using engine::Vec3;

namespace {

constexpr const char* kMainMenu = "MainMenu";
constexpr const char* kVehicleMenu = "selecttruck";
constexpr const char* kLevelMenu = "Level Selection";
constexpr const char* kPlayScene = "truckgame 1";
constexpr const char* kSnowRoad = "RouteMap/snowroad_1"; // shown only on the snow roads
constexpr int kMenuSettleFrames = 30;  // let a freshly loaded menu start before pressing
constexpr float kLaneOffset = 2.0f;    // keep right, in the middle of the lane
constexpr float kStopSpeed = 4.5f;     // m/s when rolling into the pick-up or the drop-off
constexpr float kStopBefore = 12;      // metres before the middle of either volume to be that slow
constexpr float kStopAfter = 4;        // and after it
// World time without a gain of more than a metre along the way.
constexpr double kStuckSeconds = 25;
constexpr int kMenuPatienceFrames = 60 * 60; // a menu that leads nowhere for a minute is a failure

// What the bot allows itself with a bus full of passengers: brisker than the truck with its
// loose cargo, and the steering aims further ahead for the longer vehicle.
DrivingLimits busLimits(float topSpeed) {
    DrivingLimits limits;
    // startDriving() passes 97% of the car's top speed divided by 3.6, so a topSpeed of 90 gives
    // 24.25 here.
    limits.topSpeed = topSpeed;
    limits.lateralPull = 1.9f;
    limits.verticalPull = 2.5f;
    limits.braking = 1.7f;
    limits.leastBraking = 0.6f;
    limits.aimBase = 7;
    limits.aimPerSpeed = 0.55f;
    limits.aimLeast = 8;
    limits.aimMost = 22;
    return limits;
}

// Flushed after each line because stdout is usually block-buffered when piped, and a reader would
// otherwise get the results late.
void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", s);
    return text;
}

} // namespace

// The vehicle menu is taken to open on bus 1, so bus 3 needs two Next presses. Level 0 starts at
// level 1, while onlyLevel_ stays 0 to mark the full run.
RouteBot::RouteBot(int level, int bus, bool snow)
    : onlyLevel_(level), bus_(bus), snow_(snow), stepsToBus_(bus - 1), level_(level > 0 ? level : 1) {}

std::string RouteBot::choice() const { return "bus " + std::to_string(bus_) + (snow_ ? ", snow roads" : ", green roads"); }

// Ends the run, so later levels are not tried. Callers in the middle of a step must return after
// it, or they could move phase_ away from Done.
void RouteBot::fail(const std::string& reason) {
    say("route level " + std::to_string(level_) + ": failed (" + reason + ")");
    ++failures_;
    finish();
}

void RouteBot::finish() {
    phase_ = Phase::Done;
    finished_ = true;
}

// ---------------------------------------------------------------- menus

void RouteBot::step(engine::World& world) {
    auto* input = world.system<engine::Input>();
    if (!input) return fail("no input system");
    // When lift() reports true the step ends here, before the settle count and the idle watch, so
    // neither advances.
    if (finger_.lift(world)) return;
    // Comparing load counts rather than names also notices a scene loaded again under the same
    // name. The settle count then starts afresh: 30 frames for a menu, one for the play scene.
    if (world.sceneLoadCount() != seenLoads_) {
        seenLoads_ = world.sceneLoadCount();
        settle_ = world.activeSceneName() == kPlayScene ? 1 : kMenuSettleFrames;
    }
    if (settle_ > 0) {
        --settle_;
        return;
    }
    // Driving has its own watch (progress along the way); everywhere else the bot must move on.
    idleFrames_ = phase_ == watchedPhase_ && phase_ != Phase::Driving ? idleFrames_ + 1 : 0;
    watchedPhase_ = phase_;
    // Settling frames returned earlier and are not counted. This watch also bounds the wait after
    // a press whose scene never arrives, since none of the branches below match then.
    if (idleFrames_ > kMenuPatienceFrames) return fail("nothing happened for a minute in \"" + world.activeSceneName() + "\"");
    const std::string& scene = world.activeSceneName();
    if (phase_ == Phase::MainMenu && scene == kMainMenu) {
        // A level past the first, played alone, has had no earlier level completed to open it.
        // Without this entry levelMenu() could stop at its locked button.
        if (onlyLevel_ > 1) {
            world.prefs().setString(game::saved_state::levelslideKey(onlyLevel_), game::saved_state::kUnlocked);
            say("route: opened level " + std::to_string(onlyLevel_) + " in the store (\"" +
                game::saved_state::levelslideKey(onlyLevel_) + "\" = \"unlocked\") to play it alone");
        }
        // The play button is the one that loads the vehicle menu with no scene name of its own.
        if (!finger_.tap(world, "LoadLevel", engine::OpArg{})) return fail("no Play button in the main menu");
        phase_ = Phase::VehicleMenu;
    } else if ((phase_ == Phase::VehicleMenu || phase_ == Phase::ChooseBus) && scene == kVehicleMenu) {
        vehicleMenu(world);
    } else if (phase_ == Phase::RoadMenu && scene == kVehicleMenu) {
        if (!finger_.tap(world, snow_ ? "Mode_2" : "Mode_1")) return fail("no road button in the vehicle menu");
        phase_ = Phase::LevelMenu;
    } else if (phase_ == Phase::LevelMenu && scene == kLevelMenu) {
        levelMenu(world);
    } else if (phase_ == Phase::WaitForPlay && scene == kPlayScene) {
        startDriving(world);
    } else if (phase_ == Phase::Driving && scene == kPlayScene) {
        drive(world);
    } else if (phase_ == Phase::Delivered && scene == kPlayScene) {
        if (!finger_.tap(world, "Next")) return fail("no Next button on the level-complete panel");
        phase_ = Phase::LevelMenu;
        reportPending_ = true;
    }
}

// Steps to the wanted bus with the Next arrow, then selects it and checks what was stored.
void RouteBot::vehicleMenu(engine::World& world) {
    // Reached only once the five settle frames after Select have passed, so the choice has had
    // time to be stored.
    if (phase_ == Phase::ChooseBus) {
        const int stored = world.prefs().getInt(game::saved_state::kRouteTruck);
        if (stored != bus_) return fail("the vehicle menu stored bus " + std::to_string(stored) + ", not " + std::to_string(bus_));
        phase_ = Phase::RoadMenu;
        settle_ = 10;
        return;
    }
    if (stepsToBus_ > 0) {
        if (!finger_.tap(world, "Next")) return fail("no Next arrow in the vehicle menu");
        --stepsToBus_;
        settle_ = 5;
        return;
    }
    if (!finger_.tap(world, "Select")) return fail("no Select button in the vehicle menu");
    phase_ = Phase::ChooseBus;
    settle_ = 5;
}

// Runs before the first level and again after each completed one. The pending report comes first
// because it needs level_ to be still the finished level; only afterwards does level_ move on and
// the next button get pressed.
void RouteBot::levelMenu(engine::World& world) {
    auto usable = [&](int level) {
        engine::Button* b = ScreenTapper::find(world, "Level" + std::to_string(level));
        return b && b->interactable;
    };
    if (reportPending_) {
        reportPending_ = false;
        // Completion is judged by its effect: level 3 counts only once the button of level 4 is
        // usable. Level 12 has no successor to check.
        if (level_ < 12 && !usable(level_ + 1))
            return fail("level " + std::to_string(level_ + 1) + " still locked after completing it");
        // The table starts at index 0 for level 1. With a countdown of 180 and 42.5 left, the line
        // reports 137.5 s.
        const float countdown = game::GamePlay::levelTable()[static_cast<size_t>(level_ - 1)].countdown;
        say("route level " + std::to_string(level_) + ": complete in " + seconds(countdown - timeLeft_) + " s, " +
            seconds(timeLeft_) + " s left (" + choice() + ")");
        ++completed_;
        if (onlyLevel_ || level_ == 12) return finish();
        ++level_;
    }
    if (!ScreenTapper::find(world, "Level" + std::to_string(level_))) return fail("no button for the level");
    if (!usable(level_)) return fail("its button is locked");
    // This also sets a condition on the store at the start: if level 2 is already open there, a
    // run of level 1 fails here.
    if (level_ < 12 && usable(level_ + 1))
        return fail("level " + std::to_string(level_ + 1) + " was open before this one was completed");
    finger_.tap(world, "Level" + std::to_string(level_));
    phase_ = Phase::WaitForPlay;
}

// ---------------------------------------------------------------- driving

void RouteBot::startDriving(engine::World& world) {
    engine::GameObject* bus = world.findWithTag("bus");
    auto* car = bus ? bus->getComponent<platform::CarController>() : nullptr;
    if (!car) return fail("no bus with a car controller in the play scene");
    static const char* const kSceneBuses[kBusCount] = {"suv", "suv1", "suv2"};
    if (bus->name != kSceneBuses[bus_ - 1]) return fail("the play scene drives '" + bus->name + "', not the " + choice());
    const bool snowShown = world.find(kSnowRoad) != nullptr;
    if (snowShown != snow_) return fail(std::string("the play scene shows the ") + (snowShown ? "snow" : "green") + " roads, not the " + choice());
    const rm::LevelPlan plan = network_.plan(level_);
    // Each point is moved 2 m to the right of its own direction, so the offset follows the bends.
    std::vector<rm::CurvePoint> lane = plan.route;
    for (rm::CurvePoint& p : lane) p.position += game::map::rightOf(p.direction) * kLaneOffset;
    // One follower for each half of the level, so the bus is not held back past the pick-up.
    const WayFollower way(std::move(lane), busLimits(car->topSpeed / 3.6f * 0.97f));
    // Works on a copy, so each follower gets just its own slow stretch: a stop at 300 m is limited
    // to 4.5 m/s from 288 to 304 m. The limit is set before plan() so that the plan is made with
    // it in place.
    auto slowInto = [&](float stop) {
        WayFollower follower = way;
        follower.limitStretch(stop - kStopBefore, stop + kStopAfter, kStopSpeed);
        follower.plan();
        return follower;
    };
    toPickUp_ = slowInto(plan.pickUp.distance);
    toDropOff_ = slowInto(plan.dropOff.distance);
    // The distance between the axles, from the first wheel of each. If either is missing,
    // wheelbase_ keeps the value it had.
    if (!car->frontWheels.empty() && !car->rearWheels.empty() && car->frontWheels[0] && car->rearWheels[0])
        wheelbase_ = std::abs(car->frontWheels[0]->transform().localPosition().z - car->rearWheels[0]->transform().localPosition().z);
    // Progress starts over for each level. A distance left from a longer drive would hide the new
    // progress and end in a false "stuck".
    bestProgress_ = 0;
    lastProgressTime_ = world.time().time();
    phase_ = Phase::Driving;
}

void RouteBot::releaseControls(engine::Input& input) {
    input.clearInjectedAxis("Horizontal");
    input.clearInjectedAxis("Vertical");
}

void RouteBot::drive(engine::World& world) {
    auto* input = world.system<engine::Input>();
    engine::GameObject* bus = world.findWithTag("bus");
    auto* gameplay = bus ? bus->getComponent<game::GamePlay>() : nullptr;
    auto* car = bus ? bus->getComponent<platform::CarController>() : nullptr;
    if (!gameplay || !car) return fail("the bus is gone");
    // Read before the panels are checked, so the level menu reports the time seen in the step that
    // noticed completion.
    timeLeft_ = gameplay->timer;
    // Checked before the end-of-game panel, so completion wins if both are active.
    if (gameplay->LevelComplete && gameplay->LevelComplete->activeSelf()) {
        releaseControls(*input);
        phase_ = Phase::Delivered;
        settle_ = 45;
        return;
    }
    if (gameplay->endgame && gameplay->endgame->activeSelf()) {
        releaseControls(*input);
        return fail("time ran out " + seconds(bestProgress_) + " m along a way of " + seconds(toDropOff_.length()) + " m, " +
                    (gameplay->picked ? "luggage on board" : "luggage not picked up"));
    }
    auto* body = bus->getComponent<engine::Rigidbody>();
    if (body && body->isKinematic) {
        // Loading or delivering: hands off.
        releaseControls(*input);
        // Keeps time spent standing at a stop from counting towards the stuck limit.
        lastProgressTime_ = world.time().time();
        return;
    }
    steerAndPace(world, *car, gameplay->picked);
    if (world.time().time() - lastProgressTime_ > kStuckSeconds)
        fail("stuck " + seconds(bestProgress_) + " m along a way of " + seconds(toDropOff_.length()) + " m");
}

void RouteBot::steerAndPace(engine::World& world, platform::CarController& car, bool picked) {
    auto* input = world.system<engine::Input>();
    const engine::Transform& t = car.transform();
    // Both followers keep track of the bus, so the second takes over from where the first was.
    toPickUp_.locate(t.position());
    toDropOff_.locate(t.position());
    const WayFollower& way = picked ? toDropOff_ : toPickUp_;
    // The best distance stays put until it is beaten by more than a metre, so slow creeping still
    // adds up: from 120 m, 120.9 changes nothing and 121.1 counts.
    if (way.along() > bestProgress_ + 1) {
        bestProgress_ = way.along();
        lastProgressTime_ = world.time().time();
    }
    const float speed = car.forwardSpeed();
    const float wheelAngle = way.steerAngle(t.position(), t.forward(), wheelbase_, speed);
    // The axis is the wanted angle as a share of the steering lock at this speed: 10 against a
    // lock of 25 gives 0.4. The floor of 1 keeps a tiny or zero lock from blowing up the division.
    const float steer = std::clamp(wheelAngle / std::max(car.steerLock(speed), 1.0f), -1.0f, 1.0f);

    // Pedals: throttle up to the planned speed, brake when well above it.
    const float error = way.wantedSpeed(speed, 0) - speed;
    // Up to 0.8 m/s above the plan the pedal stays at 0 and the bus coasts, which avoids switching
    // between throttle and brake. Being 0.1 too slow gives the least throttle, 0.15; 2 too slow
    // gives full throttle; 2 too fast brakes at 0.7. At 1 m/s or less it does not brake.
    float pedal = 0;
    if (error > 0) pedal = std::clamp(error * 0.6f, 0.15f, 1.0f);
    else if (error < -0.8f && speed > 1) pedal = -std::clamp(-error * 0.35f, 0.0f, 1.0f);
    input->injectAxis("Horizontal", steer);
    input->injectAxis("Vertical", pedal);
}

} // namespace app
