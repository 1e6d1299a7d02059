#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"

namespace engine {
class Registry;
}

namespace platform {

// The package's chase-camera rig: placed in the scene and told which vehicle to follow. The rig
// glides to the vehicle's position and swings round to its heading; its camera (a child, the
// "Main Camera") sits behind and above the rig and looks at the vehicle.
class ChaseCamera : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::GameObject> cameraObject; // unset: the rig's first child
    float distance = 13;       // metres behind the vehicle
    float height = 5;          // metres above it
    float lookHeight = 2;      // the camera aims this far above the vehicle's origin
    float followSharpness = 10; // 1/s: how quickly the rig closes on the vehicle's position
    float turnSharpness = 3;    // 1/s: how quickly it swings round to the vehicle's heading

    void setTarget(engine::GameObject* vehicle) { target = engine::Ref<engine::GameObject>(vehicle); }
    // Jumps straight to the follow pose (no glide).
    void snap();

    void lateUpdate() override;

    static void registerClass(engine::Registry& registry);

private:
    void placeCamera();
    engine::GameObject* camera() const;
};

} // namespace platform
