/*
 * Turns mouse and movement axes into a rotation and a position each frame. Yaw and pitch add up in
 * two fields and the local rotation is rebuilt from them, so a turn given to the object elsewhere
 * does not last. The move follows the new rotation, and the shift key read at the end sets the
 * step for the next frame.
 */
#include "game/cameras/flyControllerScript.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

#include <algorithm>

namespace game {

namespace {
const engine::Vec3 kWorldUp{0, 1, 0};
const engine::Vec3 kLeft{-1, 0, 0};
} // namespace

void flyControllerScript::update() {
    auto* input = world().system<engine::Input>();
    if (!input) return; // no keys or mouse to fly with
    if (auto* camera = getComponent<engine::Camera>(); camera && !camera->enabled()) return;
    rotationX += input->getAxis("Mouse X") * lookSpeed;
    // A mouse movement of 2 at lookSpeed 15 adds 30 degrees; from a pitch of 75 that stops at 90.
    rotationY = std::clamp(rotationY + input->getAxis("Mouse Y") * lookSpeed, -kPitchLimit, kPitchLimit);
    engine::Transform& t = transform();
    // Pitch acts first and yaw then turns about the world's vertical, so no roll builds up.
    t.setLocalRotation(engine::angleAxis(rotationX, kWorldUp) * engine::angleAxis(rotationY, kLeft));
    engine::Vec3 position = t.position();
    position += t.forward() * moveSpeed * input->getAxis("Vertical");
    position += t.right() * moveSpeed * input->getAxis("Horizontal");
    if (input->getKey(engine::Key::Space)) position += t.up() * moveSpeed;
    t.setPosition(position);
    moveSpeed = input->getKey(engine::Key::LeftShift) ? kFastStep : kStep;
}

void flyControllerScript::registerClass(engine::Registry& registry) {
    registry.add<flyControllerScript>("flyControllerScript")
        .field("lookSpeed", &flyControllerScript::lookSpeed)
        .field("moveSpeed", &flyControllerScript::moveSpeed)
        .field("rotationX", &flyControllerScript::rotationX)
        .field("rotationY", &flyControllerScript::rotationY)
        .op("Main", &flyControllerScript::Main);
}

} // namespace game
