#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A capsule along one local axis (direction 0 = x, 1 = y, 2 = z); height includes both caps.
class CapsuleCollider : public Collider {
public:
    Vec3 center{0, 0, 0};
    float radius = 0.5f;
    float height = 2;
    int direction = 1;

    ShapeBuild buildShape(const Vec3& scale) const override;
};

} // namespace engine
