/*
 * Returns the remembered camera while it stays active; otherwise it searches again, and a null
 * result is retried next call.
 */
#include "game/effects/MainCameraWatch.h"

#include "engine/render/Camera.h"

namespace game {

engine::Camera* MainCameraWatch::current(engine::World& world) {
    engine::Camera* camera = camera_.get();
    if (!camera || !camera->isActiveAndEnabled()) camera_ = camera = engine::Camera::main(world);
    return camera;
}

} // namespace game
