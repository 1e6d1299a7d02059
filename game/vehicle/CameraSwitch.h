#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class GameObject;
class Registry;
}

namespace game {

class FlareLookAt;

// Cycles the play scene's cameras, one active at a time, and turns the lens flares towards the
// active one. Element 0 of `cameras` is always the object named "Main Camera".
class CameraSwitch : public engine::Component {
public:
    engine::Ref<engine::GameObject> mainCamera;
    std::vector<engine::Ref<engine::GameObject>> cameras; // at least one
    int currentCamera = 0;
    std::vector<engine::Ref<FlareLookAt>> flares; // every flare billboard, gathered at start

    void start() override;
    // The next camera, after the last one the first.
    void NextCamera();
    // Activates camera `id` alone and points the flares at it.
    void SelectCamera(int id);

    static void registerClass(engine::Registry& registry);
};

} // namespace game
