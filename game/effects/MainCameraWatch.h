#pragma once
#include "engine/core/Ref.h"

namespace engine {
class Camera;
class World;
}

namespace game {

// The scene's main camera, looked up again only once the one found last is gone or switched
// off, so a component that follows it every frame does not search the scene every frame.
class MainCameraWatch {
public:
    engine::Camera* current(engine::World& world);

private:
    engine::Ref<engine::Camera> camera_;
};

} // namespace game
