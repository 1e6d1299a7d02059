#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class GameObject;
class Registry;
class Rigidbody;
class WheelCollider;
}

namespace game {

// A trailer on its own wheel colliders, coupled to the truck by the joint on its object. It
// sets its centre of mass, keeps its wheel meshes on their colliders, and while hitched keeps
// its grounded wheels rolling with a token torque (0.5 N·m) and lets the truck and itself
// collide through the joint.
class Trailer : public engine::Component {
public:
    std::vector<engine::Ref<engine::WheelCollider>> Wheel_Colliders;
    std::vector<engine::Ref<engine::GameObject>> Wheel_Transforms; // one mesh per collider
    engine::Ref<engine::Rigidbody> rigid;
    engine::Vec3 centerOfMass{0, 0, 0}; // in the body's local space
    bool isActive = false;              // hitched

    // Hitched (true) or not: also switches collisions between the joint's two bodies.
    void SetActive(bool state);

    void start() override;
    void update() override;

    static void registerClass(engine::Registry& registry);
};

} // namespace game
