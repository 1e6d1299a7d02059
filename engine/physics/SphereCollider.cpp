/*
 * Builds a Bullet sphere and its offset from a scaled collider, keeping the radius positive.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/physics/BulletConvert.h"

#include <algorithm>

namespace engine {

ShapeBuild SphereCollider::buildShape(const Vec3& scale) const {
    ShapeBuild build;
    Vec3 s = glm::abs(scale);
    float r = std::abs(radius) * std::max({s.x, s.y, s.z});
    build.shape = std::make_unique<btSphereShape>(std::max(r, 1e-3f));
    // The signed scale mirrors the centre too.
    build.offset = center * scale;
    return build;
}

} // namespace engine
