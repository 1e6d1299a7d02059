#include "engine/physics/HingeJoint.h"

#include <btBulletDynamicsCommon.h>

namespace engine {

std::unique_ptr<btTypedConstraint> HingeJoint::makeConstraint(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                                              const btTransform& frameB) const {
    // Bullet hinges turn about the frames' z axis; ours is the frames' x axis.
    btTransform xToZ(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI));
    std::unique_ptr<btHingeConstraint> hinge;
    if (b) hinge = std::make_unique<btHingeConstraint>(a, *b, frameA * xToZ, frameB * xToZ);
    else hinge = std::make_unique<btHingeConstraint>(a, frameA * xToZ);
    if (useLimits) hinge->setLimit(btRadians(minAngle), btRadians(maxAngle));
    return hinge;
}

} // namespace engine
