/*
 * Turns steer, throttle and brake commands into wheel torques and steer angles. Commands come in
 * through Move, directly or by way of drive, and wait in member fields until fixedUpdate applies
 * them. update measures speed and direction every frame, and the physics step uses the results for
 * torque, revs and smoke. The gearbox routine launched by start shares this state through the
 * GearboxHost overrides: it gets currentGear by reference, and Engine picks the torque ratio from
 * it. start has to come first, because it finds the rigidbody and particle systems that later
 * steps use.
 */
#include "game/vehicle/TruckController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "game/menus/saved_state.h"
#include "game/menus/scene_names.h"
#include "game/vehicle/TruckAudio.h"
#include "platform/vehicle/Chassis.h"
#include "platform/vehicle/VehicleMath.h"

#include <algorithm>
#include <string>

namespace game {

namespace {

constexpr int kWheelCount = 4;
// Indexes into Wheel_Colliders. They must stay below kWheelCount, the only size wheel() checks
// for.
constexpr int kDrivenWheels[] = {2, 3};
constexpr int kSteeredWheels[] = {0, 1};
// The steer angle per physics step is step length x input x limit x this: at the 0.02 s step,
// 0.86 of the limit.
constexpr float kSteerGain = 43;
constexpr float kSteeringWheelRatio = -6; // cab wheel degrees per degree of wheel steer
// The stored night setting must equal this exactly; any other number leaves the headlight off.
constexpr int32_t kFlagOn = 3;

const std::string kHorizontalAxis = "Horizontal";
const std::string kVerticalAxis = "Vertical";
const std::string kLampIntensity = "_Intensity";

} // namespace

// ---------------------------------------------------------------- input

void TruckController::Move(float steer, float throttle, float brake) {
    if (!canControl) {
        brakeInput = brakePower;
        return;
    }
    steerInput = steer;
    if (CurrentSpeed < MaxSpeed) motorInput = throttle;
    brakeInput = brake;
}

void TruckController::InputKeyboard() {
    platform::DriverInput keys;
    if (const engine::Input* input = world().system<engine::Input>()) {
        keys.setSteer(input->getAxis(kHorizontalAxis));
        keys.setPedal(input->getAxis(kVerticalAxis));
        keys.setBrake(input->getKey(engine::Key::Space) ? 1.0f : 0.0f);
    }
    drive(keys);
}

void TruckController::drive(const platform::DriverInput& input) {
    // This truck has one brake, on the rear wheels, full or off; the hand brake is that brake.
    const float brake = input.handbrake() ? 1.0f : input.brake();
    // Kept apart from the torque because Engine chooses between motor and brake by this flag. With
    // brakePower 400, a brake request of 0.5 hands Move 200, and the hand brake hands it 400.
    brakeHeld_ = brake > 0;
    Move(input.steer(), input.pedal(), brake * brakePower);
}

float TruckController::CurveFactor(float factor) { return platform::curveFactor(factor); }
float TruckController::ULerp(float from, float to, float value) { return platform::uLerp(from, to, value); }

// ---------------------------------------------------------------- lifecycle

void TruckController::start() {
    switchFrontLight();
    audioTruck = gameObject().getComponent<TruckAudio>();
    if (!audioTruck)
        engine::Log::error("TruckController on '" + gameObject().path() +
                           "': no TruckAudio on the object; the gearbox shifts without its sounds");
    // The centre of mass goes to the body that wheel collider 0 is attached to. wheel(0) also
    // makes start throw here if fewer than four colliders are present.
    if (engine::Rigidbody* mounted = wheel(0).attachedRigidbody()) mounted->setCenterOfMass(CentreOfMass);
    rigid = gameObject().getComponent<engine::Rigidbody>();
    // Started after the audio lookup above, so the gearbox's first shift can already reach the
    // sounds.
    startRoutine(GearChanging(), "GearChanging");
    for (auto& lamp : backLights) lamp->intensity = 0;
    if (!backLightMaterial) throw engine::MissingReference("backLightMaterial is not set");
    backLightMaterial->setFloat(kLampIntensity, 0);
    emSmoke = smoke;
    emRoad = roadParticle;
}

// Called from start alone, so a changed night setting shows the next time the truck starts. In a
// scene whose name contains the garage marker the light stays off whatever the setting.
void TruckController::switchFrontLight() {
    engine::GameObject* headlight = frontLight.get();
    if (!headlight) return;
    if (world().activeSceneName().find(scene_names::kGarageMarker) != std::string::npos) {
        headlight->setActive(false);
        return;
    }
    headlight->setActive(world().prefs().getInt(saved_state::kNightMode) == kFlagOn);
}

void TruckController::update() {
    turnSteeringWheel();
    measureSpeed();
}

void TruckController::fixedUpdate() {
    Engine();
    WheelAlign();
    Smoke();
}

// The size is checked on every call because scene data can replace the four default entries with a
// shorter list. Callers pass 0 to 3.
engine::WheelCollider& TruckController::wheel(int index) const {
    if (Wheel_Colliders.size() < kWheelCount)
        throw engine::MissingReference("needs " + std::to_string(kWheelCount) + " wheel colliders, has " +
                                       std::to_string(Wheel_Colliders.size()));
    engine::WheelCollider* w = Wheel_Colliders[static_cast<size_t>(index)].get();
    if (!w) throw engine::MissingReference("wheel collider " + std::to_string(index) + " is not set");
    return *w;
}

// ---------------------------------------------------------------- every frame

void TruckController::turnSteeringWheel() {
    engine::GameObject* cabWheel = SteeringWheelTransform.get();
    if (!cabWheel) return;
    const engine::Quat turn = engine::eulerToQuat({0, 0, wheel(0).steerAngle * kSteeringWheelRatio});
    // The turn is combined with the truck's own rotation, so the cab wheel follows the body as it
    // pitches and turns. A front wheel steered 10 degrees gives a z turn of -60.
    cabWheel->transform().setRotation(transform().rotation() * turn);
}

void TruckController::measureSpeed() {
    velocity = rigid->velocity();
    // This is the length of the whole velocity vector, so sliding sideways or falling counts as
    // speed too and the value is never negative. Direction comes from localVel below.
    CurrentSpeed = glm::length(velocity) * platform::kMphPerMs;
    localVel = transform().inverseTransformDirection(velocity);
    Reversng = localVel.z <= 0; // standing still counts as reversing
}

// ---------------------------------------------------------------- every physics step

float TruckController::ratioOfCurrentGear() const {
    // The max with 1 makes an empty gearRatio fail even when numberOfGears is 0 or less. The gear
    // index is checked as well, since the gearbox routine writes currentGear through a reference.
    if (gearRatio.size() < static_cast<size_t>(std::max(numberOfGears, 1)) || currentGear < 0 ||
        static_cast<size_t>(currentGear) >= gearRatio.size())
        throw engine::MissingReference("gearRatio holds " + std::to_string(gearRatio.size()) + " entries for " +
                                       std::to_string(numberOfGears) + " gears (gear " + std::to_string(currentGear) + ")");
    return gearRatio[static_cast<size_t>(currentGear)];
}

void TruckController::Engine() {
    const float ratio = ratioOfCurrentGear();
    // Rolling back or standing, the motor pulls without the gear's ratio.
    const float torque = Reversng ? motorPower * motorInput : motorPower * motorInput * ratio;
    for (int i : kDrivenWheels) {
        engine::WheelCollider& driven = wheel(i);
        // Motor and brake exclude each other: holding the brake cuts the motor torque, and letting
        // go clears the brake torque, so neither lingers from an earlier step.
        driven.motorTorque = brakeHeld_ ? 0.0f : torque;
        driven.brakeTorque = brakeHeld_ ? brakeInput : 0.0f;
    }

    // The body's speed in m/s against MaxSpeed in mph, as the truck was tuned: at MaxSpeed the
    // lock is still about 17 degrees, and reaches minSteer only at 140 m/s.
    const float speed = glm::length(rigid->velocity());
    const float limit = platform::linearSteerLimit(maxSteer, minSteer, speed / MaxSpeed);
    // Standing still with full input, a 25 degree limit and a 0.02 s step, this gives 0.02 x 1 x
    // 25 x 43 = 21.5 degrees. The angle is set afresh rather than accumulated, so a different
    // physics step length changes how far the wheels turn.
    const float angle = world().time().deltaTime() * steerInput * limit * kSteerGain;
    for (int i : kSteeredWheels) wheel(i).steerAngle = angle;

    CalculateRevs();
}

void TruckController::CalculateGearFactor() {
    const platform::Gearbox box = gearbox();
    const float target = box.bandPosition(currentGear, box.fraction(CurrentSpeed));
    // The old GearFactor is an input here, so a second call in the same step would advance the
    // smoothing twice.
    GearFactor = platform::Gearbox::smoothGearFactor(GearFactor, target, world().time().deltaTime());
}

void TruckController::CalculateRevs() {
    // The factor has to be updated first, because the revs are computed from it.
    CalculateGearFactor();
    Revs = gearbox().revs(currentGear, GearFactor);
}

void TruckController::WheelAlign() {
    // Collider 0 alone decides isGrounded, which the gearbox reads through grounded().
    isGrounded = wheel(0).getGroundHit(wHit);
    platform::placeWheelMeshes(Wheel_Colliders, Wheel_Transforms);
    // The second rear axle is optional: a four-wheeled truck has none.
    const std::pair<const WheelRef*, const ObjectRef*> extras[] = {{&extra_Rear_Left_WC, &extra_Rear_Left_T},
                                                                   {&extra_Rear_Right_WC, &extra_Rear_Right_T}};
    for (auto [collider, mesh] : extras) {
        // A side with neither reference set is skipped. With just one of them set, the code goes
        // on to required() instead of passing over the half-filled pair.
        if (!*collider && !*mesh) continue;
        platform::placeWheelMesh(collider->required(), mesh->required());
    }
}

// Uses the references start copied into emSmoke and emRoad, so start must have run.
void TruckController::Smoke() { platform::switchExhaust(*emSmoke, *emRoad, CurrentSpeed, smokeSpeedLimit, motorInput); }

// ---------------------------------------------------------------- gearbox

engine::Routine TruckController::GearChanging() { return platform::runAutomaticGearbox(*this); }

// Built from the fields on each call, so a change to the gear count, top speed or shift delay
// counts from the next call.
platform::Gearbox TruckController::gearbox() const { return {numberOfGears, MaxSpeed, GearShiftDelay}; }

// Returns null when the truck has no TruckAudio, a case start logs but allows.
engine::AudioSource* TruckController::engineSound() const {
    TruckAudio* audio = audioTruck.get();
    return audio ? audio->audioSource.get() : nullptr;
}

void TruckController::gearChangeBegins() {
    if (TruckAudio* audio = audioTruck.get()) audio->ChangeGear();
}

void TruckController::registerClass(engine::Registry& registry) {
    using C = TruckController;
    // Settings are registered here, while values worked out at run time, such as currentGear, Revs
    // and the references found in start, are left out. The routine's name matches the one start
    // passes to startRoutine.
    registry.add<C>("TruckController")
        .field("canControl", &C::canControl)
        .field("Wheel_Colliders", &C::Wheel_Colliders)
        .field("extra_Rear_Left_WC", &C::extra_Rear_Left_WC)
        .field("extra_Rear_Right_WC", &C::extra_Rear_Right_WC)
        .field("Wheel_Transforms", &C::Wheel_Transforms)
        .field("extra_Rear_Left_T", &C::extra_Rear_Left_T)
        .field("extra_Rear_Right_T", &C::extra_Rear_Right_T)
        .field("MaxSpeed", &C::MaxSpeed)
        .field("numberOfGears", &C::numberOfGears)
        .field("GearShiftDelay", &C::GearShiftDelay)
        .field("backLights", &C::backLights)
        .field("frontLight", &C::frontLight)
        .field("backLightMaterial", &C::backLightMaterial)
        .field("SteeringWheelTransform", &C::SteeringWheelTransform)
        .field("motorPower", &C::motorPower)
        .field("brakePower", &C::brakePower)
        .field("maxSteer", &C::maxSteer)
        .field("minSteer", &C::minSteer)
        .field("CentreOfMass", &C::CentreOfMass)
        .field("smoke", &C::smoke)
        .field("roadParticle", &C::roadParticle)
        .field("smokeSpeedLimit", &C::smokeSpeedLimit)
        .field("gearRatio", &C::gearRatio)
        .routine("GearChanging", &C::GearChanging);
}

} // namespace game
