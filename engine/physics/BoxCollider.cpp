/*
 * Builds a Bullet box from half extents; negative scales lose their sign and a flat box keeps
 * 0.001 of half thickness.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/physics/BulletConvert.h"

namespace engine {

ShapeBuild BoxCollider::buildShape(const Vec3& scale) const {
    ShapeBuild build;
    Vec3 half = glm::abs(size * scale) * 0.5f;
    build.shape = std::make_unique<btBoxShape>(toBt(glm::max(half, Vec3(1e-3f))));
    build.offset = center * scale;
    return build;
}

} // namespace engine
