/*
 * Drives the truck from the latest commands, which Move or drive only store; update turns them
 * into wheel torques, steering, brakes and lamps. Each frame works out the revs and the drive
 * first and measures the speed afterwards, so drag, steering and braking use the speed and
 * direction of the frame before. Beside this, the GearChanging routine shifts currentGear, which
 * selects the torque factor and shapes the revs. The sounds, exhaust, wheel meshes and cab wheel
 * follow from the same state.
 */
#include "game/vehicle/VehicleController2017.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "game/vehicle/VehicleAudio2017.h"
#include "platform/vehicle/Chassis.h"
#include "platform/vehicle/VehicleMath.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace game {

namespace {

constexpr int kWheelCount = 6;
constexpr int kDrivenWheels[] = {2, 3, 4, 5};
constexpr float kDrag = 0.1f;         // below maxSpeed
constexpr float kDragAtTop = 0.3f;    // at and above it
constexpr float kReverseShare = 0.5f; // of enginePower, the most a wheel pulls backwards
constexpr float kFullLockSpeed = 30;  // mph; the steering narrows above it
constexpr float kCoastBrakeShare = 0.2f;
constexpr float kRearPedalBrakeShare = 0.5f;
constexpr float kSteeringWheelTilt = 10;    // degrees about the cab wheel's x
constexpr float kSteeringWheelRatio = -1.1f; // cab wheel turns per degree of wheel steer

// The pedal's dead band. Its lower edge is compared in single precision and its upper edge in
// double precision, so the float nearest 0.07 (a little above it) lies outside the band.
bool coasting(float pedal) { return -0.07f <= pedal && static_cast<double>(pedal) <= 0.07; }

} // namespace

// ---------------------------------------------------------------- input

void VehicleController2017::Move(float motor, float steer, bool hand) {
    // Goes through the same record as other callers of drive, so both ways in are read alike.
    platform::DriverInput input;
    input.setPedal(motor);
    input.setSteer(steer);
    input.setHandbrake(hand);
    drive(input);
}

void VehicleController2017::drive(const platform::DriverInput& input) {
    throttleInput = input.pedal();
    steerInput = input.steer();
    // A foot brake has no strength of its own here: 0.2 sets the hand brake just as 1 does.
    handBrake = input.handbrake() || input.brake() > 0;
}

void VehicleController2017::LightIntensity(int type, float value) {
    for (auto& light : type == 0 ? brakeLights : reverseLights) light->intensity = value;
}

float VehicleController2017::CurveFactor(float factor) { return platform::curveFactor(factor); }
float VehicleController2017::ULerp(float from, float to, float value) { return platform::uLerp(from, to, value); }

// ---------------------------------------------------------------- lifecycle

void VehicleController2017::start() {
    emSmoke = smoke;
    emRoad = roadParticle;
    startRoutine(GearChanging(), "GearChanging");
    // Must come before the com setting below: if wheel 0 is mounted on this object's own body,
    // that later call replaces this zero.
    if (engine::Rigidbody* mounted = wheel(0).attachedRigidbody()) mounted->setCenterOfMass({0, 0, 0});
    rigid = gameObject().getComponent<engine::Rigidbody>();
    rigid->interpolate = true;
    rigid->setCenterOfMass(com->transform().localPosition());
    audioTruck = gameObject().getComponent<VehicleAudio2017>();
}

void VehicleController2017::update() {
    VehicleEngine();
    reversingBeeper();
    platform::switchExhaust(*emSmoke, *emRoad, currentSpeed, smokeSpeedLimit, throttleInput);
    // Comes after VehicleEngine and the beeper, which therefore still see the last frame's speed
    // and direction.
    measureSpeed();
    platform::placeWheelMeshes(Wheel_Colliders, Wheel_Transforms);
    turnSteeringWheel();
}

engine::WheelCollider& VehicleController2017::wheel(int index) const {
    // Wants all six colliders whichever one is asked for, so a short list fails at the first
    // access.
    if (Wheel_Colliders.size() < kWheelCount)
        throw engine::MissingReference("needs at least " + std::to_string(kWheelCount) + " wheel colliders, has " +
                                       std::to_string(Wheel_Colliders.size()));
    engine::WheelCollider* w = Wheel_Colliders[static_cast<size_t>(index)].get();
    if (!w) throw engine::MissingReference("wheel collider " + std::to_string(index) + " is not set");
    return *w;
}

// ---------------------------------------------------------------- drive

void VehicleController2017::VehicleEngine() {
    CalculateRevs();
    // Without control the revs are still updated, but torques, steering, drag and lamps keep their
    // last values.
    if (!canControl) return;
    // maxSpeed is no hard limit: the drag triples from there on, but the engine torque is not cut.
    rigid->drag = currentSpeed < maxSpeed ? kDrag : kDragAtTop;
    applyDrive();
    applySteering();
    applyBrakesAndLamps();
}

void VehicleController2017::applyDrive() {
    // Guards the index below; at least one entry is needed even when numberOfGears is 0.
    if (gearsPower.size() < static_cast<size_t>(std::max(numberOfGears, 1)) || currentGear < 0 ||
        static_cast<size_t>(currentGear) >= gearsPower.size())
        throw engine::MissingReference("gearsPower holds " + std::to_string(gearsPower.size()) + " entries for " +
                                       std::to_string(numberOfGears) + " gears (gear " + std::to_string(currentGear) + ")");
    const float torque = enginePower * throttleInput * gearsPower[static_cast<size_t>(currentGear)];
    // With enginePower 1400 and a gear factor of 2, full throttle gives 2800, cut to 1400, and
    // full reverse gives -2800, cut to -700. enginePower must not be negative, or the lower bound
    // would exceed the upper one, which std::clamp does not allow.
    for (int i : kDrivenWheels) wheel(i).motorTorque = std::clamp(torque, -enginePower * kReverseShare, enginePower);
}

void VehicleController2017::applySteering() {
    const float limit = platform::inverseSteerLimit(maxSteer, currentSpeed, kFullLockSpeed);
    const float angle = platform::limitSteer(maxSteer * steerInput, limit);
    // Both front wheels get the same angle; turnSteeringWheel later reads it back from wheel 0.
    wheel(0).steerAngle = angle;
    wheel(1).steerAngle = angle;
}

// Wheels not listed keep the brake torque they had.
void VehicleController2017::setBrakes(std::initializer_list<int> wheels, float torque) {
    for (int i : wheels) wheel(i).brakeTorque = torque;
}

void VehicleController2017::applyBrakesAndLamps() {
    const float t = throttleInput;
    // The first matching case wins: the hand brake overrides the pedal, and the dead band is
    // tested before the pedal's direction. With brakePower 1400, the hand brake puts 1400 on
    // wheels 2 and 3, and coasting 280 on wheels 0 to 3.
    if (handBrake) {
        setBrakes({2, 3}, brakePower);
        LightIntensity(0, 1);
    } else if (coasting(t)) {
        setBrakes({2, 3, 0, 1}, brakePower * kCoastBrakeShare);
        LightIntensity(0, 0);
    } else if ((t < 0 && !reversing) || (t > 0 && reversing)) {
        // The pedal against the direction of travel brakes.
        setBrakes({0, 1}, brakePower * std::abs(t));
        // At brakePower 1400 and a pedal of -0.5 while rolling forwards, the front wheels get 700
        // and these two 350.
        setBrakes({2, 3}, brakePower * std::abs(t) * kRearPedalBrakeShare);
        LightIntensity(0, 1);
    } else {
        // The pedal agrees with the direction of travel, so the torque left by an earlier braking
        // or coasting frame is cleared.
        setBrakes({2, 3, 0, 1}, 0);
        LightIntensity(0, 0);
    }
    // Off by default, so the reversing lamps go out as soon as the condition below fails.
    LightIntensity(1, 0);
    if (reversing && t < 0) {
        // Overrides the choice above: backing up under power shows reversing lamps only, even with
        // the hand brake on.
        LightIntensity(0, 0);
        LightIntensity(1, 1);
    }
}

// ---------------------------------------------------------------- gearbox and revs

platform::Gearbox VehicleController2017::gearbox() const { return {numberOfGears, nextGearSpeed, GearShiftDelay}; }

void VehicleController2017::CalculateGearFactor() {
    const platform::Gearbox box = gearbox();
    const float target = box.bandPosition(currentGear, box.fraction(currentSpeed));
    // Eases the previous GearFactor towards the target by the frame time, so the result depends on
    // the value kept from the last call.
    GearFactor = platform::Gearbox::smoothGearFactor(GearFactor, target, world().time().deltaTime());
}

void VehicleController2017::CalculateRevs() {
    // Has to come first, since Revs is derived from the GearFactor it updates.
    CalculateGearFactor();
    Revs = gearbox().revs(currentGear, GearFactor);
}

// The routine gets the truck as its GearboxHost, whose gear() is a reference to currentGear, so a
// shift there reaches applyDrive directly.
engine::Routine VehicleController2017::GearChanging() { return platform::runAutomaticGearbox(*this); }

engine::AudioSource* VehicleController2017::engineSound() const {
    VehicleAudio2017* audio = audioTruck.get();
    return audio ? audio->audioSource.get() : nullptr;
}

// ---------------------------------------------------------------- what the truck shows

void VehicleController2017::reversingBeeper() {
    engine::AudioSource* beeper = audioTruck->vehicleBackingUp.get();
    if (!beeper) return;
    if (reversing && throttleInput < 0) {
        // Started only when silent; calling play each frame would keep restarting the sound.
        if (!beeper->isPlaying()) beeper->play();
    } else if (beeper->isPlaying()) {
        beeper->stop();
    }
}

void VehicleController2017::measureSpeed() {
    velocity = rigid->velocity();
    // The length counts sideways and vertical motion too and has no sign; the direction comes from
    // localVel.
    currentSpeed = glm::length(velocity) * platform::kMphPerMs;
    localVel = transform().inverseTransformDirection(velocity);
    // A standing truck, with exactly zero here, counts as not reversing.
    reversing = localVel.z < 0;
}

void VehicleController2017::turnSteeringWheel() {
    engine::GameObject* cabWheel = steeringWheel.get();
    if (!cabWheel) return;
    // Wheels steered 43 degrees turn the cab wheel by -47.3.
    const engine::Quat turn = engine::eulerToQuat({kSteeringWheelTilt, 0, wheel(0).steerAngle * kSteeringWheelRatio});
    // Set as a world rotation, so the truck's own rotation comes first and the turn is applied in
    // its axes.
    cabWheel->transform().setRotation(transform().rotation() * turn);
}

void VehicleController2017::registerClass(engine::Registry& registry) {
    using C = VehicleController2017;
    registry.add<C>("VehicleController2017")
        .field("canControl", &C::canControl)
        .field("Wheel_Colliders", &C::Wheel_Colliders)
        .field("Wheel_Transforms", &C::Wheel_Transforms)
        .field("steeringWheel", &C::steeringWheel)
        .field("enginePower", &C::enginePower)
        .field("brakePower", &C::brakePower)
        .field("gearsPower", &C::gearsPower)
        .field("maxSteer", &C::maxSteer)
        .field("maxSpeed", &C::maxSpeed)
        .field("numberOfGears", &C::numberOfGears)
        .field("GearShiftDelay", &C::GearShiftDelay)
        .field("brakeLights", &C::brakeLights)
        .field("reverseLights", &C::reverseLights)
        .field("com", &C::com)
        .field("smoke", &C::smoke)
        .field("roadParticle", &C::roadParticle)
        .field("smokeSpeedLimit", &C::smokeSpeedLimit)
        .field("nextGearSpeed", &C::nextGearSpeed)
        .routine("GearChanging", &C::GearChanging);
}

} // namespace game
