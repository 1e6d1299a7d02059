#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Registry;
}

namespace game {

// A lens-flare billboard that keeps turning towards a camera once it has first been seen.
// CameraSwitch points it at whichever camera it makes active.
class FlareLookAt : public engine::Component {
public:
    bool canCompute = false;
    engine::Ref<engine::GameObject> cam; // the camera object it faces

    void start() override;
    void update() override;
    void onBecameVisible() override;

    static void registerClass(engine::Registry& registry);
};

} // namespace game
