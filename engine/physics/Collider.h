#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"

#include <memory>
#include <vector>

class btCollisionShape;

namespace engine {

class GameObject;
class PhysicsWorld;
class Rigidbody;

// A Bullet shape built for one collider, at the collider object's scale.
struct ShapeBuild {
    std::unique_ptr<btCollisionShape> shape;
    std::shared_ptr<void> storage; // arrays the shape reads from (meshes)
    Vec3 offset{0, 0, 0};          // shape origin in the collider object's local space, scale applied
    ShapeBuild();
    ShapeBuild(ShapeBuild&&) noexcept;
    ShapeBuild& operator=(ShapeBuild&&) noexcept;
    ~ShapeBuild();
};

// A solid or trigger volume. Without a rigid body of its own it joins the nearest rigid body
// above it in the hierarchy; with none it is static. The object's layer decides, through the
// physics' layer matrix, what it meets.
//
// Fields are read when the collider is enabled or joins a body; call refresh() after changing
// one (or the object's scale) at run time.
class Collider : public Component {
public:
    static constexpr const char* kindName = "collider";

    bool isTrigger = false;

    // The body this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // Re-reads the fields and the scale before the next physics step.
    void refresh();

    // The shape at `scale` (the object's scale relative to its body). No shape: nothing to collide.
    virtual ShapeBuild buildShape(const Vec3& scale) const = 0;

    void onTransformParentChanged() override;

protected:
    PhysicsWorld* physics_ = nullptr;

private:
    // In the physics while enabled. Wheels join it their own way (WheelCollider, final there).
    void joinSystems() override;
    void leaveSystems() override;
};

// One point of contact, seen from the object receiving the callback.
struct ContactPoint {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0}; // points from the other collider towards this one
    float separation = 0; // negative while penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What a collision callback receives: the other side and how hard they met.
struct Collision {
    Vec3 relativeVelocity{0, 0, 0}; // other's velocity minus this one's, at the contact, before the step
    Vec3 impulse{0, 0, 0};          // total impulse the solver applied this step (N·s)
    std::vector<ContactPoint> contacts;
    Collider* collider = nullptr;    // the other collider
    GameObject* gameObject = nullptr; // its object
    Rigidbody* rigidbody = nullptr;  // its body, null when static
};

} // namespace engine
