/*
 * Makes a Bullet fixed constraint from the given frames; without a second body, Bullet's shared
 * fixed body stands for the world.
 */
#include "engine/physics/FixedJoint.h"

#include <btBulletDynamicsCommon.h>

namespace engine {

std::unique_ptr<btTypedConstraint> FixedJoint::makeConstraint(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                                              const btTransform& frameB) const {
    return std::make_unique<btFixedConstraint>(a, b ? *b : btTypedConstraint::getFixedBody(), frameA, frameB);
}

} // namespace engine
