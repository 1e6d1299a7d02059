#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"
#include "engine/physics/WheelCollider.h"
#include "platform/vehicle/DriverInput.h"
#include "platform/vehicle/Gearbox.h"

#include <memory>
#include <vector>

namespace engine {
class AudioSource;
class GameObject;
class Light;
class Material;
class ParticleSystem;
class Registry;
class Rigidbody;
}

namespace game {

class TruckAudio;

// The cargo-mode truck with a 20-gear automatic box: steer, motor and brake inputs become
// torques and steer angles on four wheel colliders (0, 1 steered front; 2, 3 driven and braked
// rear), plus an optional second rear axle whose meshes only follow their colliders. Revs feed
// the engine sound. The drive work runs every physics step; speed and direction of travel are
// measured every frame.
//
// Speeds are miles per hour (the steering limit alone divides metres per second by MaxSpeed);
// torques N·m per wheel; angles degrees.
class TruckController : public engine::Component, private platform::GearboxHost {
public:
    using WheelRef = engine::Ref<engine::WheelCollider>;
    using ObjectRef = engine::Ref<engine::GameObject>;

    bool canControl = false;
    std::vector<WheelRef> Wheel_Colliders = std::vector<WheelRef>(4);
    WheelRef extra_Rear_Left_WC;
    WheelRef extra_Rear_Right_WC;
    std::vector<ObjectRef> Wheel_Transforms = std::vector<ObjectRef>(4);
    ObjectRef extra_Rear_Left_T;
    ObjectRef extra_Rear_Right_T;
    float MaxSpeed = platform::kTwentyGearBox.spreadSpeed; // mph: gates the throttle and scales the gearbox
    int numberOfGears = platform::kTwentyGearBox.gears;
    float GearShiftDelay = platform::kTwentyGearBox.upShiftDelay;
    int currentGear = 0;
    float GearFactor = 0;
    engine::Ref<engine::Rigidbody> rigid;
    float Revs = 0;           // 0..1, for the engine sound
    std::vector<engine::Ref<engine::Light>> backLights;
    ObjectRef frontLight;     // optional; on only at night
    std::shared_ptr<engine::Material> backLightMaterial; // "_Intensity" 0 or 0.1
    ObjectRef SteeringWheelTransform; // optional
    float CurrentSpeed = 0;
    engine::Ref<TruckAudio> audioTruck;
    float motorPower = 1000;  // at full throttle, before the gear ratio
    float brakePower = 400;
    float maxSteer = 25;      // degrees at a standstill
    float minSteer = 7;       // degrees at MaxSpeed
    float steerInput = 0;     // -1..1
    float motorInput = 0;     // -1..1, negative drives backwards
    float brakeInput = 0;     // brake torque to apply (0 or brakePower)
    engine::Vec3 CentreOfMass{0, 0, 0};
    engine::Ref<engine::ParticleSystem> smoke;
    engine::Ref<engine::ParticleSystem> roadParticle;
    float smokeSpeedLimit = 30;
    std::vector<float> gearRatio; // torque multiplier per gear, at least numberOfGears entries
    bool Reversng = false;        // not moving forward (local forward velocity <= 0)
    engine::Vec3 velocity{0, 0, 0};
    engine::Vec3 localVel{0, 0, 0};
    bool isGrounded = false;      // wheel collider 0 touches the ground
    engine::Ref<engine::ParticleSystem> emSmoke;
    engine::Ref<engine::ParticleSystem> emRoad;
    engine::WheelHit wHit;

    // The driver's commands: steer -1..1, throttle -1..1, brake as a torque.
    void Move(float steer, float throttle, float brake);
    // The keyboard as a control scheme ("Horizontal", "Vertical", Space).
    void InputKeyboard();
    // The same gate as Move, from a filled driver-input record; InputKeyboard fills one from
    // the keys. The truck has one brake, on the rear wheels: a brake request (0..1, the hand
    // brake counting as 1) scales brakePower and holds the brake, which Engine applies only
    // while it is held.
    void drive(const platform::DriverInput& input);

    static float CurveFactor(float factor);
    static float ULerp(float from, float to, float value);

    void CalculateGearFactor();
    void CalculateRevs();
    void Engine();
    void WheelAlign();
    void Smoke();
    engine::Routine GearChanging();
    // The gearbox as data, from the fields above.
    platform::Gearbox gearbox() const override;

    void start() override;
    void update() override;
    void fixedUpdate() override;

    static void registerClass(engine::Registry& registry);

private:
    engine::WheelCollider& wheel(int index) const;
    float ratioOfCurrentGear() const;
    void switchFrontLight();
    void turnSteeringWheel();
    void measureSpeed();

    bool brakeHeld_ = false; // the held brake (Space) as the last driver input had it

    // The automatic box's view of this truck.
    int& gear() override { return currentGear; }
    float gearboxSpeed() const override { return CurrentSpeed; }
    bool rollingBack() const override { return Reversng; }
    bool grounded() const override { return isGrounded; }
    engine::AudioSource* engineSound() const override;
    void gearChangeBegins() override;
};

} // namespace game
