#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "game/effects/MainCameraWatch.h"

namespace engine {
class Registry;
}

namespace game {

// Keeps its object (a fog particle emitter) at the main camera, `offset` ahead of it on the
// level, so the mist drifts round the player wherever the play camera goes. It is placed in
// start too, before the emitter's first update, so a prewarmed cloud forms round the camera.
class MistAroundCamera : public engine::Component {
public:
    engine::Vec3 offset{0, -1.5f, 12}; // x right, y up, z ahead, in the camera's heading

    void start() override;
    void lateUpdate() override;

    static void registerClass(engine::Registry& registry);

private:
    void followCamera();
    MainCameraWatch mainCamera_;
};

} // namespace game
