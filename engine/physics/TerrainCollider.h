#pragma once
#include "engine/geometry/Heightfield.h"
#include "engine/physics/Collider.h"

namespace engine {

// Ground made of a heightfield, whose sample (0, 0) lies at the object's origin. Changes to
// the heightfield (its revision) are picked up before the next physics step.
class TerrainCollider : public Collider {
public:
    std::shared_ptr<Heightfield> heightfield;

    ShapeBuild buildShape(const Vec3& scale) const override;
};

} // namespace engine
