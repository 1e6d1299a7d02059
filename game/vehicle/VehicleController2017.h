#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"
#include "platform/vehicle/DriverInput.h"
#include "platform/vehicle/Gearbox.h"

#include <initializer_list>
#include <vector>

namespace engine {
class AudioSource;
class GameObject;
class Light;
class ParticleSystem;
class Registry;
class Rigidbody;
class WheelCollider;
}

namespace game {

class VehicleAudio2017;

// The upgradable cargo truck: six wheel colliders (0 and 1 steered, 2..5 driven, 0..3 braked),
// a 10-gear automatic box over `nextGearSpeed`, air drag that rises at `maxSpeed`, steering that
// narrows with speed, braking by pedal direction, brake and reversing lamps. The drive work runs
// once per frame, and only while `canControl` is set.
//
// Speeds are miles per hour; torques N·m per wheel; angles degrees.
class VehicleController2017 : public engine::Component, private platform::GearboxHost {
public:
    bool canControl = false;
    std::vector<engine::Ref<engine::WheelCollider>> Wheel_Colliders;
    std::vector<engine::Ref<engine::GameObject>> Wheel_Transforms; // one mesh per collider
    engine::Ref<engine::GameObject> steeringWheel;                  // optional
    float currentSpeed = 0;
    float enginePower = 1400; // per driven wheel at full throttle, before the gear factor; also the cap
    float brakePower = 1400;  // full brake torque per wheel
    std::vector<float> gearsPower; // torque factor per gear, at least numberOfGears entries
    float maxSteer = 43;
    float maxSpeed = 74;      // mph at which the air drag rises
    float throttleInput = 0;  // -1..1
    float steerInput = 0;     // -1..1
    bool handBrake = false;
    engine::Vec3 velocity{0, 0, 0}; // world, m/s
    engine::Vec3 localVel{0, 0, 0}; // in the truck's axes, m/s
    bool reversing = false;         // rolling backwards (local forward velocity < 0)
    engine::Ref<engine::Rigidbody> rigid;
    int numberOfGears = platform::kTenGearBox.gears;
    int currentGear = 0;
    float GearFactor = 0;
    float Revs = 0;           // 0..1, for the engine sound
    float GearShiftDelay = platform::kTenGearBox.upShiftDelay;
    engine::Ref<VehicleAudio2017> audioTruck;
    std::vector<engine::Ref<engine::Light>> brakeLights;
    std::vector<engine::Ref<engine::Light>> reverseLights;
    engine::Ref<engine::GameObject> com; // its local position is the centre of mass
    engine::Ref<engine::ParticleSystem> smoke;
    engine::Ref<engine::ParticleSystem> roadParticle;
    float smokeSpeedLimit = 30;
    float nextGearSpeed = platform::kTenGearBox.spreadSpeed; // mph spread over all gears
    // The emitters' emission controls, cached at start.
    engine::Ref<engine::ParticleSystem> emSmoke;
    engine::Ref<engine::ParticleSystem> emRoad;

    // The driver's commands for this frame (from InputSystem, a bot or a test).
    void Move(float motor, float steer, bool hand);
    // The same, from a filled driver-input record: the throttle signed by its reverse request;
    // the foot brake, which this truck does not have apart from pedal direction, holds the
    // hand brake.
    void drive(const platform::DriverInput& input);
    // type 0: every brake lamp; any other: every reversing lamp.
    void LightIntensity(int type, float value);

    static float CurveFactor(float factor);
    static float ULerp(float from, float to, float value);

    // Revs, then (with control) drag, torques, steering, brakes and lamps: the first step of a frame.
    void VehicleEngine();
    void CalculateRevs();
    void CalculateGearFactor();
    // The gearbox as data, from the fields above.
    platform::Gearbox gearbox() const override;

    void start() override;
    void update() override;

    static void registerClass(engine::Registry& registry);

private:
    engine::Routine GearChanging();
    void applyDrive();
    void applySteering();
    void applyBrakesAndLamps();
    void setBrakes(std::initializer_list<int> wheels, float torque);
    void reversingBeeper();
    void measureSpeed();
    void turnSteeringWheel();
    engine::WheelCollider& wheel(int index) const;

    // The automatic box's view of this truck.
    int& gear() override { return currentGear; }
    float gearboxSpeed() const override { return currentSpeed; }
    bool rollingBack() const override { return reversing; }
    engine::AudioSource* engineSound() const override;
};

} // namespace game
