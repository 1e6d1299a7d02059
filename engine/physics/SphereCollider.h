#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A sphere; under non-uniform scale the largest axis scale sets the radius.
class SphereCollider : public Collider {
public:
    Vec3 center{0, 0, 0};
    float radius = 0.5f;

    ShapeBuild buildShape(const Vec3& scale) const override;
};

} // namespace engine
