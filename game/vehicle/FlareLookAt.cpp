#include "game/vehicle/FlareLookAt.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace game {

void FlareLookAt::start() {
    if (engine::Camera* main = engine::Camera::main(world())) cam = &main->gameObject();
}

// Once seen it keeps turning for the rest of the scene, visible or not.
void FlareLookAt::onBecameVisible() { canCompute = true; }

void FlareLookAt::update() {
    // A scene without a camera leaves nothing to face.
    if (!canCompute || !cam) return;
    transform().lookAt(cam->transform().position());
}

void FlareLookAt::registerClass(engine::Registry& registry) {
    registry.add<FlareLookAt>("FlareLookAt")
        .field("canCompute", &FlareLookAt::canCompute)
        .field("cam", &FlareLookAt::cam);
}

} // namespace game
