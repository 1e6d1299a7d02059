#pragma once
#include "engine/physics/Joint.h"

namespace engine {

// Lets the bodies turn about `axis` through `anchor`, optionally within limits (degrees).
class HingeJoint : public Joint {
public:
    bool useLimits = false;
    float minAngle = -45;
    float maxAngle = 45;

    std::unique_ptr<btTypedConstraint> makeConstraint(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                                     const btTransform& frameB) const override;
};

} // namespace engine
