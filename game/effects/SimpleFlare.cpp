/*
 * Turns and resizes a flare for the camera it follows, and hides it when something blocks the line
 * between them. update() picks the camera, measures the distance, then sets rotation and scale on
 * `target`. The occlusion routine runs beside it at its own interval and switches only the
 * renderer, sharing `cam` with update().
 */
#include "game/effects/SimpleFlare.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/vehicle/FlareLookAt.h"

#include <glm/geometric.hpp>

namespace game {

void SimpleFlare::start() {
    renderM = getComponent<engine::MeshRenderer>();
    if (Raycast) startRoutine(occlusion(), "occlusion");
    if (!target) target = &gameObject();
    // Read once, after the default target is settled. Each scale is worked out from this base, so
    // sizes do not build up from frame to frame.
    temp = target->transform().localScale();
    if (!cam)
        if (engine::Camera* camera = engine::Camera::main(world())) cam = &camera->gameObject();
    positive = flareType != FlareType::Negative;
    switched_ = getComponent<FlareLookAt>();
}

void SimpleFlare::update() {
    // Checked each frame, so a camera change on the billboard reaches both the scaling here and
    // the next occlusion test. A billboard without a camera leaves `cam` as it was.
    if (switched_ && switched_->cam) cam = switched_->cam;
    if (!cam) return;
    const engine::Vec3 cameraPosition = cam->transform().position();
    Dist = glm::distance(transform().position(), cameraPosition);
    canFade = Dist <= distance;
    if (!target) throw engine::MissingReference("target: no object to turn and scale");
    engine::Transform& turned = target->transform();
    // Turning depends on visibility and scaling on distance, so an off-screen flare within range
    // still gets its new size.
    if (canCompute) {
        if (parallel) turned.lookAt(cameraPosition);
        else turned.setRotation(cam->transform().rotation());
    }
    // Beyond `distance` the scale keeps its last value.
    if (canFade) turned.setLocalScale(scaleAt(Dist));
}

engine::Vec3 SimpleFlare::scaleAt(float dist) const {
    // With multiplier 3 and distance 50 the gain is 1.5: a base of 2 becomes 3.5 for Negative and
    // 3 for Positive.
    const float gain = multiplier * dist / 100;
    // XY passes both tests, while z keeps its base scale on every setting.
    const bool alongX = axis != Axis::Y;
    const bool alongY = axis != Axis::X;
    const bool multiplies = flareType != FlareType::Negative;
    const auto follow = [&](float base, bool along) { return !along ? base : (multiplies ? gain * base : base + gain); };
    return {follow(temp.x, alongX), follow(temp.y, alongY), temp.z};
}

// Runs for the flare's whole life; the first test comes one interval after start.
engine::Routine SimpleFlare::occlusion() {
    while (true) {
        co_await engine::WaitForSeconds{updateInterval};
        // Skips just this test; the loop goes back to the wait and tries again an interval later.
        if (!cam || !renderM) continue;
        const bool blocked = engine::linecast(world(), transform().position(), cam->transform().position());
        renderM->setEnabled(!blocked);
    }
}

void SimpleFlare::registerClass(engine::Registry& registry) {
    registry.add<SimpleFlare>("SimpleFlare")
        .field("flareType", &SimpleFlare::flareType)
        .field("axis", &SimpleFlare::axis)
        .field("multiplier", &SimpleFlare::multiplier)
        .field("distance", &SimpleFlare::distance)
        .field("updateInterval", &SimpleFlare::updateInterval)
        .field("Raycast", &SimpleFlare::Raycast)
        .field("canCompute", &SimpleFlare::canCompute)
        .field("canFade", &SimpleFlare::canFade)
        .field("Dist", &SimpleFlare::Dist)
        .field("cam", &SimpleFlare::cam)
        .field("target", &SimpleFlare::target)
        .field("temp", &SimpleFlare::temp)
        .field("positive", &SimpleFlare::positive)
        .field("renderM", &SimpleFlare::renderM)
        .field("parallel", &SimpleFlare::parallel)
        .routine("occlusion", &SimpleFlare::occlusion);
}

} // namespace game
