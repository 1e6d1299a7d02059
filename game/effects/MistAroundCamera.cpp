/*
 * Places its object relative to the main camera, once at start and again at each late update, both
 * through followCamera().
 */
#include "game/effects/MistAroundCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace game {

void MistAroundCamera::start() { followCamera(); }

void MistAroundCamera::lateUpdate() { followCamera(); }

void MistAroundCamera::followCamera() {
    engine::Camera* camera = mainCamera_.current(world());
    if (!camera) return;
    const engine::Transform& eye = camera->transform();
    // Only the yaw is taken, so looking up or down does not raise or sink the mist: at yaw 0 the
    // default offset lies 1.5 below and 12 ahead of the eye.
    const engine::Quat heading = engine::angleAxis(eye.eulerAngles().y, {0, 1, 0});
    transform().setPosition(eye.position() + heading * offset);
    transform().setRotation(heading);
}

void MistAroundCamera::registerClass(engine::Registry& registry) {
    registry.add<MistAroundCamera>("MistAroundCamera").field("offset", &MistAroundCamera::offset);
}

} // namespace game
