/*
 * Connects a wheel to the physics world and reports its state to callers. Joining registers the
 * wheel, and leaving removes it and drops the ground contact. The pose and ground-hit queries only
 * read fields the wheel model wrote in its last solve. The codecs at the end read spring and
 * friction settings from JSON through one shared helper.
 */
#include "engine/physics/WheelCollider.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>

namespace engine {

ShapeBuild WheelCollider::buildShape(const Vec3&) const { return {}; }

void WheelCollider::joinSystems() {
    physics_ = world().system<PhysicsWorld>();
    if (physics_) physics_->addWheel(*this);
}

void WheelCollider::leaveSystems() {
    if (physics_) physics_->removeWheel(*this);
    physics_ = nullptr;
    grounded_ = false;
}

void WheelCollider::getWorldPose(Vec3& position, Quat& rotation) const {
    // From the transform, so the pose follows an interpolated body smoothly.
    const Transform& t = transform();
    // Suspension moves the wheel along the mount's down axis: with 0.3 m of travel and 0.1 m
    // compressed, it hangs 0.2 m below `center`. Spin is applied first, then steer, so the axle
    // turns with the steering.
    Quat mount = t.rotation();
    float extension = suspensionDistance - compression_;
    position = t.transformPoint(center) - upOf(mount) * extension;
    rotation = glm::normalize(mount * angleAxis(steerAngle, {0, 1, 0}) * angleAxis(spinDegrees_, {1, 0, 0}));
}

bool WheelCollider::getGroundHit(WheelHit& hit) const {
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

namespace {

// Absent keys keep the target's current value. Unknown keys are checked last, so an error can
// return after some targets have already been overwritten.
std::optional<std::string> readFloats(const nlohmann::json& v, std::initializer_list<std::pair<const char*, float*>> keys) {
    if (!v.is_object()) return detail::expected("object", v);
    for (auto& [key, target] : keys) {
        if (!v.contains(key)) continue;
        if (!v[key].is_number()) return std::string("'") + key + "': " + *detail::expected("float", v[key]);
        *target = v[key].get<float>();
    }
    for (auto& [key, value] : v.items()) {
        bool known = false;
        for (auto& k : keys) known = known || key == k.first;
        if (!known) return "unknown key '" + key + "'";
    }
    return {};
}

} // namespace

std::optional<std::string> FieldCodec<JointSpring>::read(const nlohmann::json& v, JointSpring& out, LoadContext&) {
    return readFloats(v, {{"spring", &out.spring}, {"damper", &out.damper}, {"targetPosition", &out.targetPosition}});
}

std::optional<std::string> FieldCodec<WheelFrictionCurve>::read(const nlohmann::json& v, WheelFrictionCurve& out, LoadContext&) {
    return readFloats(v, {{"extremumSlip", &out.extremumSlip},
                          {"extremumValue", &out.extremumValue},
                          {"asymptoteSlip", &out.asymptoteSlip},
                          {"asymptoteValue", &out.asymptoteValue},
                          {"stiffness", &out.stiffness}});
}

} // namespace engine
