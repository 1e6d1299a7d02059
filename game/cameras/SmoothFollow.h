#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
class Registry;
class Rigidbody;
}

namespace game {

// A follow camera behind and above a vehicle. It climbs to its height at `heightDamping` per
// second and swings round to the vehicle's heading at a rate that grows with the vehicle's
// speed: not at all while it stands, fully (3 per second) from 13.33 m/s on.
//
// Its start sequence also puts the play scene at the stored screen resolution and 16:9, and
// loads the scene once more so the new size is in force ("Loaded" 3 during that reload, 7 after).
class SmoothFollow : public engine::Component {
public:
    engine::Ref<engine::GameObject> target; // unset: the "Player" is taken at start
    float distance = 10;       // horizontally behind the look point
    float height = 5;          // above the look point
    float heightDamping = 2;   // per second
    float rotationDamping = 3; // per second; recomputed from the vehicle's speed every frame
    engine::Vec3 offset{0, 0, 0}; // look point relative to the target, in its heading frame
    engine::Ref<engine::Rigidbody> CarRigidBody; // the target's body, found at start

    // Turning reaches its full rate at this speed, m/s (3 per second at 40 / 3).
    static constexpr float kFullTurnSpeed = 40.0f / 3.0f;
    static constexpr float kFullRotationDamping = 3;
    static constexpr float kPlayAspect = 16.0f / 9.0f;

    void start() override;
    void lateUpdate() override;

    engine::Routine setUp();

    static void registerClass(engine::Registry& registry);

private:
    void findTarget();
    void applyResolution();
    void reloadOnce();
};

} // namespace game
