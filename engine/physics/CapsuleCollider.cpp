/*
 * Turns the capsule's fields into one of Bullet's three axis-specific capsule shapes.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/physics/BulletConvert.h"

#include <algorithm>

namespace engine {

ShapeBuild CapsuleCollider::buildShape(const Vec3& scale) const {
    ShapeBuild build;
    Vec3 s = glm::abs(scale);
    int axis = std::clamp(direction, 0, 2);
    // The larger cross scale keeps the section round: scale (2, 1, 3) along y with radius 0.5
    // gives r = 1.5, and height 2 then leaves no straight part, just a ball.
    float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    float r = std::max(std::abs(radius) * across, 1e-3f);
    // Bullet measures the straight part between the two cap centres.
    float straight = std::max(0.0f, std::abs(height) * s[axis] - 2 * r);
    if (axis == 0) build.shape = std::make_unique<btCapsuleShapeX>(r, straight);
    else if (axis == 1) build.shape = std::make_unique<btCapsuleShape>(r, straight);
    else build.shape = std::make_unique<btCapsuleShapeZ>(r, straight);
    build.offset = center * scale;
    return build;
}

} // namespace engine
