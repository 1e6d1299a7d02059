/*
 * Orbits a camera round a target from a yaw x, a pitch y and a radius. start launches setUp, which
 * launches gaettarget and takes the player a frame later; gaettarget may replace that target after
 * its wait. Each lateUpdate lets drag change the angles and radius, then applyPose turns them into
 * a position and rotation. The static canDrag and dragable::racevar decide how much of that path
 * runs.
 */
#include "game/cameras/CameraMove.h"

#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/cameras/dragable.h"
#include "game/menus/scene_names.h"

#include <algorithm>
#include <string>

namespace game {

bool CameraMove::canDrag = false;

namespace {

constexpr float kTargetSearchSeconds = 0.2f;
// Drag gains are tuned per 50 Hz step, whatever the frame rate.
constexpr float kDragStep = 0.02f;

const std::string kScrollAxis = "Mouse ScrollWheel";
const std::string kMouseXAxis = "Mouse X";
const std::string kMouseYAxis = "Mouse Y";

} // namespace

float CameraMove::ClampAngle(float angle, float min, float max) {
    // One turn is taken off at most: with limits 10 and 80, 725 becomes 365 and is held to 80, and
    // -370 becomes -10 and is raised to 10.
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return std::clamp(angle, min, max);
}

void CameraMove::start() { startRoutine(setUp(), "setUp"); }

engine::Routine CameraMove::setUp() {
    canDrag = true;
    startRoutine(gaettarget(), "gaettarget");
    if (auto* body = getComponent<engine::Rigidbody>()) body->freezeRotation = true;
    co_await engine::NextFrame{};
    if (isGarage) co_return;
    if (engine::GameObject* player = world().findWithTag(scene_names::kPlayerTag)) {
        target = player;
        x = newXValue;
    }
}

engine::Routine CameraMove::gaettarget() {
    co_await engine::WaitForSeconds{kTargetSearchSeconds};
    targetob = world().findWithTag(scene_names::kBusTag);
    // Without a bus the target and yaw chosen by setUp stay in force.
    if (!targetob) co_return;
    target = targetob;
    const engine::Vec3 angles = transform().eulerAngles();
    // The turn about the vertical axis is the yaw, so Euler y goes to x and Euler x to y.
    x = angles.y;
    y = angles.x;
}

void CameraMove::lateUpdate() {
    // With the switch off neither drag nor the pitch clamp runs, so yaw, pitch and radius keep
    // their last values.
    if (!canDrag) {
        if (target) applyPose();
        return;
    }
    if (!target || !getComponent<engine::Camera>()) return;
    if (const engine::Input* input = world().system<engine::Input>()) drag(*input);
    // Clamped after drag and before applyPose, so the pose is not built from a pitch that the drag
    // has just pushed past its limits.
    if (!dragable::racevar) y = ClampAngle(y, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
    applyPose();
}

void CameraMove::drag(const engine::Input& input) {
    // The zoom step is proportional to the radius.
    distance = std::clamp(distance + input.getAxis(kScrollAxis) * distance, minDistance, maxDistance);
    // Two fingers or none: no drag at all.
    if (input.touchCount() != 1) return;
    if (!dragable::racevar) {
        touch = input.getTouch(0);
        if (touch.phase == engine::TouchPhase::Moved) {
            // A move of 2 at the default xSpeed gives 2 * 175 * 0.02 = 7 degrees of yaw. The pitch
            // is subtracted, so a positive y movement lowers it.
            x += touch.deltaPosition.x * xSpeed * kDragStep;
            y -= touch.deltaPosition.y * ySpeed * kDragStep;
        }
    }
    x += input.getAxis(kMouseXAxis) * xSpeed * kDragStep;
    y -= input.getAxis(kMouseYAxis) * ySpeed * kDragStep;
}

void CameraMove::applyPose() {
    const engine::Quat rotation = engine::eulerToQuat({y, x, 0});
    const engine::Vec3 centre = target->transform().position() + engine::Vec3(0, yOffset, 0);
    // The offset is turned by the same rotation the camera gets, which puts the camera straight
    // behind the centre along its own view.
    const engine::Vec3 wanted = centre + rotation * engine::Vec3(0, 0, -distance);
    // At 0 or below the factor is 0: the position stays where it is while the rotation still
    // changes.
    const float factor = std::clamp(static_cast<float>(cameraSpeed), 0.0f, 1.0f);
    const engine::Vec3 current = transform().position();
    transform().setPosition(current + (wanted - current) * factor);
    transform().setRotation(rotation);
}

void CameraMove::registerClass(engine::Registry& registry) {
    registry.add<CameraMove>("CameraMove")
        .field("target", &CameraMove::target)
        .field("targetob", &CameraMove::targetob)
        .field("distance", &CameraMove::distance)
        .field("cameraSpeed", &CameraMove::cameraSpeed)
        .field("xSpeed", &CameraMove::xSpeed)
        .field("ySpeed", &CameraMove::ySpeed)
        .field("yMinLimit", &CameraMove::yMinLimit)
        .field("yMaxLimit", &CameraMove::yMaxLimit)
        .field("minDistance", &CameraMove::minDistance)
        .field("maxDistance", &CameraMove::maxDistance)
        .field("x", &CameraMove::x)
        .field("y", &CameraMove::y)
        .field("isGarage", &CameraMove::isGarage)
        .field("newXValue", &CameraMove::newXValue)
        .field("yOffset", &CameraMove::yOffset)
        .routine("setUp", &CameraMove::setUp)
        .routine("gaettarget", &CameraMove::gaettarget);
}

} // namespace game
