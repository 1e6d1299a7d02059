#pragma once
#include "engine/core/FieldCodec.h"
#include "engine/physics/Collider.h"

namespace engine {

// Suspension spring: force = spring * (compression - rest) + damper * compression speed,
// on top of the share of the body's weight the wheel carries, so at rest the wheel sits at
// `targetPosition` of its travel (0 = fully extended, 1 = fully compressed).
struct JointSpring {
    float spring = 35000;      // N/m
    float damper = 4500;       // N·s/m
    float targetPosition = 0.5f;
};

// Grip of a tyre in one direction: the peak friction coefficient (extremumValue × stiffness)
// holds until the slip passes extremumSlip, then falls towards asymptoteValue at asymptoteSlip.
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1;
};

struct WheelHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    Vec3 forwardDir{0, 0, 1};
    Vec3 sidewaysDir{1, 0, 0};
    float force = 0;        // suspension force, N
    float forwardSlip = 0;  // > 0 spinning under drive, < 0 skidding under braking
    float sidewaysSlip = 0; // sideways sliding speed over rolling speed
    Collider* collider = nullptr;
};

// A wheel that rides on a ray cast down from its object along the body's suspension axis
// (the object's local -y). It sits under a rigid body (the nearest above it, possibly on the
// same object) and pushes that body with its suspension and tyre forces every physics step.
class WheelCollider : public Collider {
public:
    static constexpr const char* kindName = "wheel collider";

    Vec3 center{0, 0, 0};           // mount point in the object's local space
    float radius = 0.5f;
    float mass = 20;                // spins up and down with this (solid disc)
    float suspensionDistance = 0.3f;
    // Height above the contact point where tyre forces act (raise it to roll less).
    float forceAppPointDistance = 0;
    JointSpring suspensionSpring;
    WheelFrictionCurve forwardFriction;
    WheelFrictionCurve sidewaysFriction{0.2f, 1, 0.5f, 0.75f, 1};
    float motorTorque = 0;  // N·m, positive drives forward
    float brakeTorque = 0;  // N·m, >= 0
    float steerAngle = 0;   // degrees, positive turns right
    float rollingResistance = 0.015f; // share of the load that resists rolling

    // Wheel centre after suspension and its rotation with steer and spin.
    void getWorldPose(Vec3& position, Quat& rotation) const;
    bool isGrounded() const { return grounded_; }
    bool getGroundHit(WheelHit& hit) const;
    float rpm() const { return rpm_; }
    // Current suspension compression, m (0 = fully extended).
    float compression() const { return compression_; }

    ShapeBuild buildShape(const Vec3& scale) const override;

private:
    friend class WheelModel;
    void joinSystems() final;
    void leaveSystems() final;

    bool grounded_ = false;
    WheelHit hit_;
    float rpm_ = 0;
    float spinDegrees_ = 0;
    float compression_ = 0;
    float angularVelocity_ = 0; // rad/s
    float spinExcess_ = 0;      // rad/s above rolling speed while the tyre spins
    float slideLong_ = 0;       // last slips, for the grip curve
    float slideLat_ = 0;
};

template <>
struct FieldCodec<JointSpring> {
    static std::string typeName() { return "spring {spring, damper, targetPosition}"; }
    static std::optional<std::string> read(const nlohmann::json& v, JointSpring& out, LoadContext& ctx);
};
template <>
struct FieldCodec<WheelFrictionCurve> {
    static std::string typeName() { return "friction curve {extremumSlip, extremumValue, asymptoteSlip, asymptoteValue, stiffness}"; }
    static std::optional<std::string> read(const nlohmann::json& v, WheelFrictionCurve& out, LoadContext& ctx);
};

} // namespace engine
