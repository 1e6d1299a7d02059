#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A box, given by its centre and full size in the object's local space.
class BoxCollider : public Collider {
public:
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};

    ShapeBuild buildShape(const Vec3& scale) const override;
};

} // namespace engine
