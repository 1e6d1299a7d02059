/*
 * Turns the driver's input into drive torque, brake torque and steering angle at the wheels on
 * each physics step. fixedUpdate() merges touch, key and axis input into one DriverInput and ramps
 * the pedals; updateGear() then decides which pedal drives and which stops, and applyDrive() sends
 * the torques out, followed by steering and anti-roll. These steps pass their results on through
 * members such as drive_, stop_ and reversing_, so their order matters. update() only presents the
 * outcome, through the wheel models and the speed text. start() hands over the centre of mass and
 * shows the controls of the current steering mode.
 */
#include "platform/car/CarController.h"

#include "engine/core/Format.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/car/SteeringWheel.h"
#include "platform/vehicle/Chassis.h"
#include "platform/vehicle/VehicleMath.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace platform {

namespace {

constexpr float kKmhPerMs = 3.6f;
// Below this the vehicle counts as standing: the brake may engage reverse, and the parking
// hold keeps it from creeping down a slope.
constexpr float kStandstill = 0.3f;
// The stopping pedal has to stay down longer than this at a standstill before the direction flips,
// so a short stop does not select reverse.
constexpr float kGearChangeSeconds = 0.4f;
// Pedal travel per second on release: a full pedal is up after 0.25 s, whatever the ramp times
// are.
constexpr float kReleaseRate = 4; // pedals come up faster than they go down

// An unset or disabled button counts as released, so a hidden control cannot keep a pedal down.
bool held(const engine::Ref<engine::Button>& button) {
    engine::Button* b = button.get();
    return b && b->isActiveAndEnabled() && b->isHeld();
}

// Picks one source instead of adding both, so the result stays within the range of the inputs:
// -0.4 and 1 give 1. On a tie in strength the first argument wins.
float stronger(float a, float b) { return std::abs(a) >= std::abs(b) ? a : b; }

void setActive(const CarController::ObjectRef& object, bool active) {
    if (engine::GameObject* o = object.get()) o->setActive(active);
}

} // namespace

// ---------------------------------------------------------------- steering-wheel mode

void CarController::enableSteeringWheel() {
    if (steeringWheelMode_) return;
    steeringWheelMode_ = true;
    steeringModeChanged();
}

void CarController::disableSteeringWheel() {
    if (!steeringWheelMode_) return;
    steeringWheelMode_ = false;
    steeringModeChanged();
}

// Reached from start() and from both mode switches, which return early when the mode already
// holds. An override therefore also runs at start, and has to call this version if the two control
// sets are still to be swapped.
void CarController::steeringModeChanged() {
    setActive(buttonControls, !steeringWheelMode_);
    setActive(wheelControls, steeringWheelMode_);
}

// ---------------------------------------------------------------- lifecycle

void CarController::start() {
    if (auto* rb = body()) rb->setCenterOfMass(centerOfMass);
    steeringModeChanged();
}

engine::Rigidbody* CarController::body() const { return gameObject().getComponent<engine::Rigidbody>(); }

// Projects the velocity on the forward axis, so sideways sliding does not count. A missing or
// kinematic body reads as 0.
float CarController::forwardSpeed() const {
    auto* rb = body();
    if (!rb || rb->isKinematic) return 0;
    return glm::dot(rb->velocity(), transform().forward());
}

// Uses the size of the speed, so reversing narrows the steering too. With topSpeed 70, 9.72 m/s
// (35 km/h) gives 0.5; the floor of 1 km/h prevents a division by zero.
float CarController::speedFraction(float speed) const {
    return std::clamp(std::abs(speed) * kKmhPerMs / std::max(topSpeed, 1.0f), 0.0f, 1.0f);
}

void CarController::fixedUpdate() {
    auto* rb = body();
    if (!rb) return;
    const float dt = world().time().deltaTime();
    if (rb->isKinematic) {
        // Held still by the game (loading, delivery): let the pedals go so it does not lurch off.
        throttle_ = brake_ = drive_ = stop_ = 0;
        // Only the drive torque is cleared; brake torque, steering angle and the selected
        // direction keep their last values while the body is kinematic.
        for (auto& w : frontWheels) if (auto* wheel = w.get()) wheel->motorTorque = 0;
        for (auto& w : rearWheels) if (auto* wheel = w.get()) wheel->motorTorque = 0;
        return;
    }
    const platform::DriverInput wanted = readControls();
    // With the default 0.8 s ramp, a 0.02 s step adds at most 0.025 to the throttle, while letting
    // go takes off up to 0.08.
    throttle_ = platform::approach(throttle_, wanted.throttle(), dt / throttleRampSeconds, dt * kReleaseRate);
    brake_ = platform::approach(brake_, wanted.brake(), dt / brakeRampSeconds, dt * kReleaseRate);
    steer_ = wanted.steer();

    const float speed = forwardSpeed();
    // Has to come before applyDrive(), which reads the direction and pedal roles chosen here. The
    // gear change is judged on the raw pedals in wanted, the roles are filled with the ramped
    // ones.
    updateGear(wanted, speed, dt);
    applyDrive(speed, wanted.handbrake());
    applySteering(speed, dt);
    applyAntiRoll(*rb);
}

void CarController::update() {
    showWheelModels();
    auto* text = speedText.get();
    if (!text) return;
    std::string shown = speedometerText(forwardSpeed(), reversing_);
    if (shown == shownSpeed_) return;
    text->text = shown;
    shownSpeed_ = std::move(shown);
}

// 10 m/s shows "22 mph". In forward gear a slow roll back at -0.2 m/s stays without the "R", so it
// does not flicker around a standstill.
std::string speedometerText(float forwardSpeed, bool reversing) {
    constexpr float kRollingBack = -0.3f; // m/s: slower than this backwards counts as reversing
    const std::string mph = engine::formatF0(std::abs(forwardSpeed) * engine::kMetresPerSecondToMph) + " mph";
    return reversing || forwardSpeed < kRollingBack ? "R " + mph : mph;
}

// ---------------------------------------------------------------- controls

float CarController::touchSteer() const {
    if (steeringWheelMode_) {
        auto* wheel = steeringWheel.get();
        return wheel && wheel->isActiveAndEnabled() ? wheel->value() : 0.0f;
    }
    // Both buttons held together cancel out to 0.
    return (held(rightButton) ? 1.0f : 0.0f) - (held(leftButton) ? 1.0f : 0.0f);
}

platform::DriverInput CarController::readControls() const {
    platform::DriverInput wanted;
    const engine::Input* input = world().system<engine::Input>();
    const float vertical = input ? input->getAxis("Vertical") : 0.0f;
    const float horizontal = input ? input->getAxis("Horizontal") : 0.0f;
    // One axis serves both pedals: a vertical of -0.6 gives throttle 0 and brake 0.6. A held
    // button counts as a full pedal and outweighs a partial axis.
    wanted.setThrottle(std::max(held(accelerator) ? 1.0f : 0.0f, vertical));
    wanted.setBrake(std::max(held(brakePedal) ? 1.0f : 0.0f, -vertical));
    wanted.setSteer(stronger(touchSteer(), horizontal));
    wanted.setHandbrake(input && input->getKey(engine::Key::Space));
    return wanted;
}

// ---------------------------------------------------------------- drive

void CarController::updateGear(const platform::DriverInput& wanted, float speed, float dt) {
    // The pedal that brakes in the current direction, held once the vehicle stands, selects the
    // other direction after a moment: brake to a stop, keep holding to back up.
    const bool stopping = reversing_ ? wanted.throttle() > 0.5f && wanted.brake() < 0.1f
                                     : wanted.brake() > 0.5f && wanted.throttle() < 0.1f;
    // The time must build up without a break: one step with the pedal released, both pedals down
    // or the vehicle moving starts it again from 0.
    standing_ = stopping && std::abs(speed) < kStandstill ? standing_ + dt : 0;
    if (standing_ > kGearChangeSeconds) {
        reversing_ = !reversing_;
        standing_ = 0;
    }
    // After a change into reverse, the brake pedal still being held becomes the drive pedal, and
    // the next change waits for the accelerator instead.
    drive_ = reversing_ ? brake_ : throttle_;
    stop_ = reversing_ ? throttle_ : brake_;
}

void CarController::applyDrive(float speed, bool handbrake) {
    const float limit = (reversing_ ? reverseSpeed : topSpeed) / kKmhPerMs;
    const float along = reversing_ ? -speed : speed; // speed in the driving direction
    const float pull = torqueCurve.at(along / std::max(limit, 0.1f));
    // Reverse pulls with 60% and a negative sign: at full pedal from a standstill, 4500 becomes
    // -2700 with the default curve.
    const float torque = motorTorque * (reversing_ ? 0.6f : 1.0f) * drive_ * pull * (reversing_ ? -1.0f : 1.0f);

    float brakes = brakeTorque * stop_;
    const bool coasting = drive_ < 0.01f;
    // The larger value wins, not the sum: a 2% pedal asks for 180 N·m, so the default 350 of
    // engine braking applies.
    if (coasting) brakes = std::max(brakes, engineBraking);
    // Parking hold: standing with no pedal, stay put.
    if (coasting && stop_ < 0.01f && std::abs(speed) < kStandstill) brakes = std::max(brakes, brakeTorque * 0.5f);

    for (auto& w : frontWheels)
        if (auto* wheel = w.get()) {
            wheel->motorTorque = 0;
            wheel->brakeTorque = brakes;
        }
    for (auto& w : rearWheels)
        if (auto* wheel = w.get()) {
            // The handbrake cuts the drive, so the engine does not pull against locked rear
            // wheels. With the full pedal as well, the default 15000 replaces 9000 and is not
            // added to it.
            wheel->motorTorque = handbrake ? 0 : torque;
            wheel->brakeTorque = handbrake ? std::max(brakes, handbrakeTorque) : brakes;
        }
}

float CarController::steerLock(float speed) const {
    return platform::linearSteerLimit(maxSteerAngle, minSteerAngle, speedFraction(speed));
}

void CarController::applySteering(float speed, float dt) {
    // The steering rate narrows with speed in the same way as the lock.
    const float step = platform::linearSteerLimit(steerRate, minSteerRate, speedFraction(speed)) * dt;
    // The angle chases its target at a limited rate in both directions: at a standstill, 70
    // degrees per second takes about half a second to reach the full 34.
    steerAngle_ = platform::approach(steerAngle_, steer_ * steerLock(speed), step, step);
    for (auto& w : frontWheels)
        if (auto* wheel = w.get()) wheel->steerAngle = steerAngle_;
}

void CarController::applyAntiRoll(engine::Rigidbody& rb) {
    auto axle = [&](const std::vector<WheelRef>& wheels) {
        // Pairs the first two wheels of the list; an axle with fewer is skipped. The platform::
        // prefix is needed because the plain name would find this member function.
        if (wheels.size() >= 2) platform::applyAntiRoll(rb, wheels[0].get(), wheels[1].get(), antiRoll, transform().up());
    };
    axle(frontWheels);
    axle(rearWheels);
}

void CarController::showWheelModels() {
    platform::placeWheelMeshes(frontWheels, frontWheelModels);
    platform::placeWheelMeshes(rearWheels, rearWheelModels);
}

// The mode field is bound straight to the member, so a value set through it does not run
// steeringModeChanged(); start() does that for the initial value.
void CarController::registerClass(engine::Registry& registry) {
    registry.add<CarController>("CarController")
        .field("frontWheels", &CarController::frontWheels)
        .field("rearWheels", &CarController::rearWheels)
        .field("frontWheelModels", &CarController::frontWheelModels)
        .field("rearWheelModels", &CarController::rearWheelModels)
        .field("centerOfMass", &CarController::centerOfMass)
        .field("motorTorque", &CarController::motorTorque)
        .field("brakeTorque", &CarController::brakeTorque)
        .field("handbrakeTorque", &CarController::handbrakeTorque)
        .field("engineBraking", &CarController::engineBraking)
        .field("topSpeed", &CarController::topSpeed)
        .field("reverseSpeed", &CarController::reverseSpeed)
        .field("maxSteerAngle", &CarController::maxSteerAngle)
        .field("minSteerAngle", &CarController::minSteerAngle)
        .field("steerRate", &CarController::steerRate)
        .field("minSteerRate", &CarController::minSteerRate)
        .field("throttleRampSeconds", &CarController::throttleRampSeconds)
        .field("brakeRampSeconds", &CarController::brakeRampSeconds)
        .field("antiRoll", &CarController::antiRoll)
        .field("torqueCurve", &CarController::torqueCurve)
        .field("accelerator", &CarController::accelerator)
        .field("brakePedal", &CarController::brakePedal)
        .field("leftButton", &CarController::leftButton)
        .field("rightButton", &CarController::rightButton)
        .field("steeringWheel", &CarController::steeringWheel)
        .field("buttonControls", &CarController::buttonControls)
        .field("wheelControls", &CarController::wheelControls)
        .field("speedText", &CarController::speedText)
        .field("steeringWheelMode", &CarController::steeringWheelMode_)
        .op("enableSteeringWheel", &CarController::enableSteeringWheel)
        .op("disableSteeringWheel", &CarController::disableSteeringWheel);
}

} // namespace platform
