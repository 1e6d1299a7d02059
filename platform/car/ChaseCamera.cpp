#include "platform/car/ChaseCamera.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"

#include <cmath>

namespace platform {

namespace {

float headingOf(const engine::Quat& rotation) {
    engine::Vec3 f = engine::forwardOf(rotation);
    return glm::degrees(std::atan2(f.x, f.z));
}

float wrap180(float degrees) {
    degrees = std::fmod(degrees + 180.0f, 360.0f);
    if (degrees < 0) degrees += 360.0f;
    return degrees - 180.0f;
}

// Exponential approach: the same glide whatever the frame rate.
float blend(float sharpness, float dt) { return 1.0f - std::exp(-sharpness * dt); }

} // namespace

engine::GameObject* ChaseCamera::camera() const {
    if (auto* c = cameraObject.get()) return c;
    const auto& children = gameObject().children();
    return children.empty() ? nullptr : children.front();
}

void ChaseCamera::snap() {
    engine::GameObject* vehicle = target.get();
    if (!vehicle) return;
    transform().setPosition(vehicle->transform().position());
    transform().setRotation(engine::angleAxis(headingOf(vehicle->transform().rotation()), {0, 1, 0}));
    placeCamera();
}

void ChaseCamera::lateUpdate() {
    engine::GameObject* vehicle = target.get();
    if (!vehicle || !vehicle->activeInHierarchy()) return;
    const float dt = world().time().deltaTime();
    const engine::Vec3 goal = vehicle->transform().position();
    const engine::Vec3 at = transform().position();
    transform().setPosition(at + (goal - at) * blend(followSharpness, dt));

    // Only the heading is followed: the rig stays level when the vehicle pitches or rolls.
    const float current = headingOf(transform().rotation());
    const float wanted = headingOf(vehicle->transform().rotation());
    const float turned = current + wrap180(wanted - current) * blend(turnSharpness, dt);
    transform().setRotation(engine::angleAxis(turned, {0, 1, 0}));
    placeCamera();
}

void ChaseCamera::placeCamera() {
    engine::GameObject* cam = camera();
    engine::GameObject* vehicle = target.get();
    if (!cam) return;
    cam->transform().setLocalPosition({0, height, -distance});
    engine::Vec3 focus = vehicle ? vehicle->transform().position() : transform().position();
    focus.y += lookHeight;
    const engine::Vec3 from = cam->transform().position();
    if (glm::length(focus - from) > 1e-3f) cam->transform().lookAt(focus);
}

void ChaseCamera::registerClass(engine::Registry& registry) {
    registry.add<ChaseCamera>("ChaseCamera")
        .field("target", &ChaseCamera::target)
        .field("cameraObject", &ChaseCamera::cameraObject)
        .field("distance", &ChaseCamera::distance)
        .field("height", &ChaseCamera::height)
        .field("lookHeight", &ChaseCamera::lookHeight)
        .field("followSharpness", &ChaseCamera::followSharpness)
        .field("turnSharpness", &ChaseCamera::turnSharpness)
        .op("snap", &ChaseCamera::snap);
}

} // namespace platform
