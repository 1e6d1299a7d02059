#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"

#include <limits>
#include <memory>

class btRigidBody;
class btTransform;
class btTypedConstraint;

namespace engine {

class PhysicsWorld;

// Ties the rigid body on its own object to `connectedBody` (or to the world when unset), as
// they stand when the joint is first made. Changing a field at run time takes effect at the
// next physics step (the constraint is made again from the bodies' current poses).
class Joint : public Component {
public:
    static constexpr const char* kindName = "joint";

    Ref<Rigidbody> connectedBody;
    Vec3 anchor{0, 0, 0};  // in this object's local space
    Vec3 axis{1, 0, 0};    // in this object's local space
    // Whether the two connected bodies collide with each other.
    bool enableCollision = false;
    // Force (N) and torque (N·m) past which the joint breaks and is destroyed. Bullet checks
    // one impulse for the whole joint, so the lower of the two applies to both.
    float breakForce = std::numeric_limits<float>::infinity();
    float breakTorque = std::numeric_limits<float>::infinity();

    void setEnableCollision(bool enable) { enableCollision = enable; }
    bool isBroken() const { return broken_; }

    // Engine internal: the constraint between the two bodies (b null: the world), given the
    // joint frames in each body's centre-of-mass space; the frames' x axis is `axis`.
    virtual std::unique_ptr<btTypedConstraint> makeConstraint(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                                             const btTransform& frameB) const = 0;

private:
    friend class PhysicsWorld;
    // In the physics while enabled.
    void joinSystems() final;
    void leaveSystems() final;

    PhysicsWorld* physics_ = nullptr;
    bool broken_ = false;
};

} // namespace engine
