#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"
#include "platform/car/ChaseCamera.h"
#include "platform/vehicle/DriverInput.h"
#include "platform/vehicle/TorqueCurve.h"

#include <string>
#include <vector>

namespace engine {
class Button;
class Input;
class Registry;
class Rigidbody;
class Text;
class WheelCollider;
}

namespace platform {

class SteeringWheel;

// The car-controller package's controller on a vehicle (the route bus). It turns the player's
// pedals, buttons, steering wheel, keyboard and game controller into wheel torques and steering.
// The route mode relies on its steering-wheel mode: while on, the on-screen wheel steers;
// while off, the left and right buttons do. Keyboard and game controller ("Horizontal",
// "Vertical", space for the handbrake) work in both modes.
//
// Driving: the accelerator drives the rear wheels with a torque that follows `torqueCurve` over
// the fraction of the top speed (a governed diesel: full pull low down, none at the top); the
// brake pedal squeezes in over brakeRampSeconds. Holding the brake on once the vehicle
// stands engages reverse, and then the accelerator is what stops it (and, held on, drives forward). Steering lock and
// steering rate both shrink as the speed rises.
class CarController : public engine::Component {
public:
    using WheelRef = engine::Ref<engine::WheelCollider>;
    using ObjectRef = engine::Ref<engine::GameObject>;

    // ---- Chassis (scene data) ----
    std::vector<WheelRef> frontWheels; // steered
    std::vector<WheelRef> rearWheels;  // driven, and held by the handbrake
    // Visible wheels, in the same order as the colliders; they follow the colliders' poses.
    std::vector<ObjectRef> frontWheelModels;
    std::vector<ObjectRef> rearWheelModels;
    engine::Vec3 centerOfMass{0, 0.9f, 0}; // local, given to the rigid body at start

    // ---- Drive model (scene data) ----
    float motorTorque = 4500;      // N·m per driven wheel at full throttle, low speed
    float brakeTorque = 9000;      // N·m per wheel at full brake
    float handbrakeTorque = 15000; // N·m per rear wheel
    float engineBraking = 350;     // N·m per wheel while coasting
    float topSpeed = 70;           // km/h
    float reverseSpeed = 14;       // km/h
    float maxSteerAngle = 34;      // degrees at a standstill
    float minSteerAngle = 9;       // degrees at top speed
    float steerRate = 70;          // degrees per second at a standstill
    float minSteerRate = 22;       // degrees per second at top speed
    float throttleRampSeconds = 0.8f; // pedal travel time, none to full
    float brakeRampSeconds = 0.7f;
    float antiRoll = 120000;       // N per metre of compression difference across an axle
    // Share of motorTorque (y) over the fraction of the speed limit in the driving direction (x).
    platform::TorqueCurve torqueCurve{{{0, 1}, {0.875f, 0.69375f}, {0.9375f, 0.3359375f}, {1, 0}}};

    // ---- On-screen controls (scene data; any may be left unset) ----
    engine::Ref<engine::Button> accelerator;
    engine::Ref<engine::Button> brakePedal;
    engine::Ref<engine::Button> leftButton;
    engine::Ref<engine::Button> rightButton;
    engine::Ref<SteeringWheel> steeringWheel;
    ObjectRef buttonControls; // shown while steering-wheel mode is off
    ObjectRef wheelControls;  // shown while it is on
    engine::Ref<engine::Text> speedText; // "42 mph", "R 5 mph" while reversing

    // ---- Steering-wheel mode ----
    bool steeringWheelMode() const { return steeringWheelMode_; }
    void enableSteeringWheel();
    void disableSteeringWheel();

    // ---- What the controller is doing ----
    // Signed speed along the vehicle's forward axis, m/s.
    float forwardSpeed() const;
    float speedKmh() const { return forwardSpeed() * 3.6f; }
    float throttle() const { return throttle_; } // 0..1 after the pedal ramp
    float brake() const { return brake_; }       // 0..1 after the pedal ramp
    float steer() const { return steer_; }       // -1..1 wanted, positive right
    float steerAngle() const { return steerAngle_; } // degrees on the front wheels
    // The steering lock at a signed forward speed (m/s): maxSteerAngle at a standstill,
    // narrowing to minSteerAngle at the top speed.
    float steerLock(float speed) const;
    bool reversing() const { return reversing_; }

    void start() override;
    void fixedUpdate() override;
    void update() override;

    static void registerClass(engine::Registry& registry);

protected:
    bool steeringWheelMode_ = false;
    virtual void steeringModeChanged();

private:
    // The keyboard, game controller and on-screen controls, merged into one driver input.
    platform::DriverInput readControls() const;
    float touchSteer() const;
    void updateGear(const platform::DriverInput& wanted, float speed, float dt);
    void applyDrive(float speed, bool handbrake);
    void applySteering(float speed, float dt);
    void applyAntiRoll(engine::Rigidbody& body);
    void showWheelModels();
    engine::Rigidbody* body() const;
    float speedFraction(float speed) const;

    float throttle_ = 0;
    float brake_ = 0;
    float steer_ = 0;
    float steerAngle_ = 0;
    float drive_ = 0; // the pedal that drives in the current direction
    float stop_ = 0;  // the pedal that brakes in the current direction
    bool reversing_ = false;
    float standing_ = 0; // seconds the vehicle has stood with the stopping pedal held
    std::string shownSpeed_; // what speedText was last given, so it is only rewritten on a change
};

// What the speedometer shows for a signed forward speed in m/s: whole miles per hour, with "R"
// before it while the vehicle is in reverse or rolling backwards.
std::string speedometerText(float forwardSpeed, bool reversing);

} // namespace platform
