#include "app/CargoBot.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Text.h"
#include "game/cargo/CargoMapData.h"
#include "game/cargo/FinishTrigger.h"
#include "game/cargo/ItemManager.h"
#include "game/menus/LevelLoader.h"
#include "game/menus/saved_state.h"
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

const std::string kPlayScene = game::scene_names::kCargoPlay;
const std::string kMenuScene = game::scene_names::kMainMenu;
const std::string kHorizontal = "Horizontal";
const std::string kVertical = "Vertical";
// The buttons the bot taps: the main menu's that opens the play scene, and the panels' way out.
const std::string kOpenSceneOp = "LoadLevel";
const std::string kExitOp = "Exit";
constexpr int kMenuFrames = 30;         // a freshly loaded menu starts (and writes its defaults)
constexpr int kSettleFrames = 60;       // a fresh truck settles on its springs and its cargo on the bed
constexpr int kStopFrames = 4 * 60;     // after the finish: the run stops the truck 3 s later
constexpr int kMostLoadsPerLevel = 3;   // the play scene reloads itself once for the screen size
constexpr int kSceneFrames = 60 * 60;   // a scene that has not come after a minute will not
constexpr double kStuckSeconds = 20;
constexpr double kFlippedSeconds = 2;
constexpr double kCargoGoneSeconds = 3;
constexpr double kTimeoutSeconds = 12 * 60;
constexpr float kUpsideDown = 0.5f;     // the truck's up axis this low or lower: on its side or roof
constexpr float kFullLockSpeed = 30;    // mph, above which VehicleController2017's steering narrows
constexpr float kNarrowSpeed = 5;       // m/s between barriers
constexpr float kReactionSeconds = 0.6f;

// What the bot allows itself with a load on the bed: gentle in bends, slow over bumps.
DrivingLimits cargoLimits(float topSpeed) {
    DrivingLimits limits;
    limits.topSpeed = topSpeed;
    limits.lateralPull = 1.5f;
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

int CargoBot::levelCount() { return static_cast<int>(cm::cargoLevels().size()); }

CargoBot::CargoBot(int level, int truck, Report report)
    : report_(std::move(report)), onlyLevel_(level), truck_(truck), level_(level > 0 ? level : 1), waitFrames_(kMenuFrames) {}

void CargoBot::report(const std::string& line) const {
    if (report_) return report_(line);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string CargoBot::where() const { return "at " + metres(bestProgress_) + " m of " + metres(way_.length()) + " m"; }

// The level failed: say why, let go of the keys and leave by the panels.
void CargoBot::fail(engine::World& world, const std::string& reason) {
    report("cargo level " + std::to_string(level_) + ": failed (" + reason + ")");
    ++failures_;
    if (auto* input = world.system<engine::Input>()) releaseControls(*input);
    phase_ = Phase::Stopping;
    waitFrames_ = 0;
}

// Nothing more can be played: the game is not where the bot can go on from.
void CargoBot::stop(const std::string& reason) {
    report("cargo: " + reason);
    ++failures_;
    phase_ = Phase::Done;
    finished_ = true;
}

void CargoBot::step(engine::World& world) {
    auto* input = world.system<engine::Input>();
    if (!input) return stop("no input system");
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
    case Phase::Menu: chooseAndStart(world); break;
    case Phase::Loading:
    case Phase::Leaving:
        if (++idleFrames_ > kSceneFrames) stop("nothing loaded for a minute in \"" + world.activeSceneName() + "\"");
        break;
    case Phase::Settling:
        if (startRun(world)) phase_ = Phase::Driving;
        break;
    case Phase::Driving: drive(world); break;
    case Phase::Stopping: leave(world); break;
    case Phase::Done: break;
    }
}

// ---------------------------------------------------------------- level flow

void CargoBot::sceneLoaded(engine::World& world) {
    const std::string& scene = world.activeSceneName();
    if (phase_ == Phase::Menu) {
        waitFrames_ = kMenuFrames;
    } else if (phase_ == Phase::Leaving && scene == kMenuScene) {
        const bool more = !onlyLevel_ && level_ < lastLevel_;
        if (!more) {
            report("cargo: " + std::to_string(completed_) + " of " + std::to_string(completed_ + failures_) + " levels finished");
            phase_ = Phase::Done;
            finished_ = true;
            return;
        }
        ++level_;
        phase_ = Phase::Menu;
        waitFrames_ = kMenuFrames;
    } else if ((phase_ == Phase::Loading || phase_ == Phase::Settling || phase_ == Phase::Driving) && scene == kPlayScene) {
        // A reload (the scene applying the screen size) starts the run over.
        if (auto* input = world.system<engine::Input>()) releaseControls(*input);
        if (++loadsThisLevel_ > kMostLoadsPerLevel) return fail(world, "the scene keeps reloading");
        phase_ = Phase::Settling;
        waitFrames_ = kSettleFrames;
    } else {
        stop("\"" + scene + "\" loaded where the bot did not expect it");
    }
}

// Stands in for the level menu and the shop: the level and the truck go into the store as they
// would choose them, then the menu's button that opens the play scene is tapped. A menu without
// one (it leads to the cargo menus instead, which the bot does not go through) has the play
// scene loaded as their play button would.
void CargoBot::chooseAndStart(engine::World& world) {
    engine::PreferenceStore& store = world.prefs();
    store.setInt(game::saved_state::kLevelID, level_ - 1);
    store.setInt(game::saved_state::kTruckID, truck_ - 1);
    store.setInt(game::saved_state::truckKey(truck_ - 1), game::saved_state::kOn);
    loadsThisLevel_ = 0;
    phase_ = Phase::Loading;
    if (finger_.tap(world, kOpenSceneOp, &kPlayScene)) return;
    if (!world.loadScene(kPlayScene)) stop("\"" + kPlayScene + "\" is not in the build list");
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
    if (finger_.tap(world, kExitOp, &kMenuScene)) {
        phase_ = Phase::Leaving;
        return;
    }
    if (world.time().timeScale() == 0) return stop("the pause panel has no way back to \"" + kMenuScene + "\"");
    input->injectKey(engine::Key::Escape, true);
    pauseAsked_ = true;
}

bool CargoBot::startRun(engine::World& world) {
    auto* loader = world.findObjectOfType<game::LevelLoader>();
    if (!loader) return fail(world, "no level loader in the scene"), false;
    const int roots = static_cast<int>(loader->Levels.size());
    lastLevel_ = std::min(roots, levelCount());
    if (level_ > roots) return fail(world, "the scene has " + std::to_string(roots) + " level roots"), false;

    truckObject_ = world.findWithTag(game::scene_names::kPlayerTag);
    controller_ = truckObject_ ? truckObject_->getComponent<game::VehicleController2017>() : nullptr;
    controls_ = world.findObjectOfType<game::InputSystem>();
    run_ = world.findObjectOfType<game::ItemManager>();
    finish_ = world.findObjectOfType<game::FinishTrigger>();
    if (!truckObject_) return fail(world, "no truck " + std::to_string(truck_) + " in the scene"), false;
    // The bot knows the six-wheeled trucks' drive model only (not the rig with a trailer).
    if (!controller_) return fail(world, "truck " + std::to_string(truck_) + " has no VehicleController2017 for the bot to drive"), false;
    if (!controls_ || controls_->controller.get() != controller_.get()) return fail(world, "no InputSystem driving the truck"), false;
    if (controls_->controllType != game::InputType::Keyboard) return fail(world, "the controls are not on the keyboard"), false;
    if (!run_) return fail(world, "no ItemManager in the scene"), false;
    if (!finish_) return fail(world, "no finish zone in the level"), false;
    if (controller_->Wheel_Colliders.size() < 6) return fail(world, "the truck has fewer than six wheels"), false;

    // The truck's geometry, for the steering: front axle and the middle of the driven axles.
    auto localZ = [&](size_t i) { return controller_->Wheel_Colliders[i]->transform().localPosition().z; };
    const float front = (localZ(0) + localZ(1)) / 2;
    rearAxle_ = (localZ(2) + localZ(3) + localZ(4) + localZ(5)) / 4;
    wheelbase_ = std::max(1.0f, front - rearAxle_);

    // The level's way up to the middle of the finish zone, where the truck should come to rest.
    const cm::CargoNetwork network;
    const cm::LevelPlan plan = network.plan(static_cast<size_t>(level_ - 1));
    const cm::CargoLevel& level = cm::cargoLevels()[static_cast<size_t>(level_ - 1)];
    std::vector<game::map::CurvePoint> route;
    for (const game::map::CurvePoint& p : plan.route)
        if (p.distance <= level.finish) route.push_back(p);
    const float topSpeed = std::min(15.0f, controller_->maxSpeed / platform::kMphPerMs * 0.8f);
    way_ = WayFollower(std::move(route), cargoLimits(topSpeed));
    for (const cm::Narrow& narrow : level.narrows) way_.limitStretch(narrow.from - 12, narrow.to + 6, kNarrowSpeed);
    way_.plan();

    // The cargo: whatever tagged "Item" stands on the truck now.
    cargo_.clear();
    float sumZ = 0;
    const engine::Transform& t = truckObject_->transform();
    for (engine::GameObject* item : world.findAllWithTag(game::scene_names::kItemTag)) {
        const Vec3 local = t.inverseTransformPoint(item->transform().position());
        if (std::abs(local.x) < 2 && std::abs(local.z) < 6 && local.y > 0.5f && local.y < 5) {
            cargo_.push_back(item);
            sumZ += local.z;
        }
    }
    cargoCentreZ_ = cargo_.empty() ? 0 : sumZ / static_cast<float>(cargo_.size());
    if (cargo_.empty()) engine::Log::warning("cargo level " + std::to_string(level_) + ": the truck carries no cargo");

    startCoins_ = run_->TotalScore;
    runStart_ = world.time().time();
    lastProgressTime_ = runStart_;
    bestProgress_ = 0;
    upsideDownSince_ = -1;
    cargoGoneSince_ = -1;
    throttling_ = false;
    lastOnBoard_ = static_cast<int>(cargo_.size());
    leastFuel_ = run_->TotalFuel;
    widestOffset_ = 0;
    nextTrace_ = runStart_;
    return true;
}

// ---------------------------------------------------------------- driving

int CargoBot::cargoOnBoard() const {
    const engine::Transform& t = truckObject_->transform();
    int count = 0;
    for (const engine::Ref<engine::GameObject>& item : cargo_) {
        if (!item) continue;
        const Vec3 local = t.inverseTransformPoint(item->transform().position());
        if (std::abs(local.x) < 1.5f && local.y > 0.8f && std::abs(local.z - cargoCentreZ_) < 4) ++count;
    }
    return count;
}

void CargoBot::releaseControls(engine::Input& input) {
    input.clearInjectedAxis(kHorizontal);
    input.clearInjectedAxis(kVertical);
}

// The run's own signs of an end, then the bot's: stuck, on its side, out of time, no cargo.
bool CargoBot::watch(engine::World& world) {
    const double now = world.time().time();
    if (!truckObject_ || !controller_ || !run_ || !finish_) return fail(world, "the truck or the run is gone"), false;
    if (finish_->Entered) {
        const std::string time = run_->currentTime && !run_->currentTime->text.empty() ? run_->currentTime->text : run_->ReadCurrentTIme();
        report("cargo level " + std::to_string(level_) + ": finished in " + time + ", coins " +
               std::to_string(run_->TotalScore - startCoins_) + ", fuel " + std::to_string(run_->TotalFuel));
        engine::Log::info("cargo level " + std::to_string(level_) + ": " + std::to_string(cargoOnBoard()) + " of " +
                          std::to_string(cargo_.size()) + " cargo items on board at the finish, the tank never below " +
                          std::to_string(leastFuel_) + " units, at most " + decimal(widestOffset_, 2) + " m off the middle of the road");
        ++completed_;
        phase_ = Phase::Stopping;
        waitFrames_ = kStopFrames;
        if (auto* input = world.system<engine::Input>()) {
            input->injectAxis(kHorizontal, 0);
            input->injectAxis(kVertical, -1); // the hand brake until the run stops the truck
        }
        return false;
    }
    if ((run_->finishMenu && run_->finishMenu->activeSelf()) || run_->TotalFuel < 0)
        return fail(world, "out of fuel " + where()), false;

    if (truckObject_->transform().up().y < kUpsideDown) {
        if (upsideDownSince_ < 0) upsideDownSince_ = now;
        if (now - upsideDownSince_ > kFlippedSeconds) return fail(world, "flipped " + where()), false;
    } else {
        upsideDownSince_ = -1;
    }
    if (!cargo_.empty() && cargoOnBoard() == 0) {
        if (cargoGoneSince_ < 0) cargoGoneSince_ = now;
        if (now - cargoGoneSince_ > kCargoGoneSeconds) return fail(world, "lost all cargo " + where()), false;
    } else {
        cargoGoneSince_ = -1;
    }
    if (now - lastProgressTime_ > kStuckSeconds) return fail(world, "stuck " + where()), false;
    if (now - runStart_ > kTimeoutSeconds) return fail(world, "timeout " + where()), false;
    return true;
}

void CargoBot::drive(engine::World& world) {
    if (!watch(world)) return;
    auto* input = world.system<engine::Input>();
    const engine::Transform& t = truckObject_->transform();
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
}

// Where cargo falls off, and (with --log debug) how the run goes every few seconds: what a
// level's maker needs to see where a level is too hard.
void CargoBot::trace(double now, float speed) {
    const int onBoard = cargoOnBoard();
    const bool fellOff = onBoard < lastOnBoard_;
    const int fallen = lastOnBoard_ - onBoard;
    lastOnBoard_ = onBoard;
    if (!fellOff && now < nextTrace_) return; // most frames: nothing to say
    const std::string level = "cargo level " + std::to_string(level_) + ": ";
    if (fellOff)
        engine::Log::info(level + std::to_string(fallen) + " cargo item(s) fell off at " + metres(way_.along()) +
                          " m, at " + decimal(speed, 1) + " m/s");
    if (now < nextTrace_) return;
    nextTrace_ = now + 5;
    engine::Log::debug(level + metres(way_.along()) + " m, " + decimal(speed, 1) + " m/s (plan " +
                       decimal(way_.plannedSpeedAt(way_.along()), 1) + "), fuel " + std::to_string(run_->TotalFuel) +
                       ", cargo " + std::to_string(onBoard) + ", " + decimal(way_.offset(truckObject_->transform().position()), 2) +
                       " m right of the middle");
}

// Keys, not a pedal: full throttle, nothing (the truck coasts against a light brake) or the
// hand brake, chosen each frame to hold the planned speed.
void CargoBot::pace(engine::Input& input, float speed) {
    const float wanted = way_.wantedSpeed(speed, kReactionSeconds, wheelbase_);
    const float error = wanted - speed;
    if (throttling_) throttling_ = error > -0.1f;
    else throttling_ = error > 0.4f;
    float keys = throttling_ ? 1.0f : 0.0f;
    if (error < -1.0f || (wanted < 0.3f && speed > 0.2f)) keys = -1;
    input.injectAxis(kVertical, keys);
}

} // namespace app
