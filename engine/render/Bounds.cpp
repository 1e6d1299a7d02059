/*
 * Grows and transforms axis-aligned boxes, and tests boxes and points against the six planes of a
 * view volume. The Frustum constructor makes planes whose normals point inwards, scaled to unit
 * length. The tests then read a plane's value at a point as its signed distance, negative outside.
 */
#include "engine/render/Bounds.h"

#include <cmath>

namespace engine {

// A default Bounds is the point at the origin, so growing one from it keeps the origin inside.
void Bounds::encapsulate(const Vec3& point) {
    min = glm::min(min, point);
    max = glm::max(max, point);
}

void Bounds::encapsulate(const Bounds& other) {
    min = glm::min(min, other.min);
    max = glm::max(max, other.max);
}

Bounds Bounds::transformed(const Bounds& local, const Mat4& matrix) {
    Vec3 centre = Vec3(matrix * Vec4(local.center(), 1));
    Vec3 half = local.extents();
    // Each world axis gets the absolute projection of the three local half-axes.
    Vec3 extent(0);
    for (int axis = 0; axis < 3; ++axis) extent += glm::abs(Vec3(matrix[axis])) * half[axis];
    return around(centre, extent);
}

Frustum::Frustum(const Mat4& m) {
    // Rows of the matrix; glm stores columns.
    auto row = [&](int r) { return Vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    // Clip space keeps x >= -w, so w + x >= 0 is the inside of the first plane; the others follow
    // likewise.
    planes_[0] = row(3) + row(0);
    planes_[1] = row(3) - row(0);
    planes_[2] = row(3) + row(1);
    planes_[3] = row(3) - row(1);
    planes_[4] = row(3) + row(2);
    planes_[5] = row(3) - row(2);
    for (Vec4& plane : planes_) {
        float length = glm::length(Vec3(plane));
        if (length > 0) plane /= length;
    }
}

bool Frustum::intersects(const Bounds& box) const {
    Vec3 centre = box.center(), half = box.extents();
    for (const Vec4& plane : planes_) {
        Vec3 normal(plane);
        // The box's half-size along the normal. A box off a corner of the volume can still pass,
        // as no single plane rejects it.
        float reach = glm::dot(glm::abs(normal), half);
        if (glm::dot(normal, centre) + plane.w < -reach) return false;
    }
    return true;
}

bool Frustum::intersectsSwept(const Bounds& box, const Vec3& direction) const {
    Vec3 centre = box.center(), half = box.extents();
    for (const Vec4& plane : planes_) {
        Vec3 normal(plane);
        // Sweeping towards the inside of this plane gets there sooner or later.
        if (glm::dot(normal, direction) > 0) continue;
        float reach = glm::dot(glm::abs(normal), half);
        if (glm::dot(normal, centre) + plane.w < -reach) return false;
    }
    return true;
}

bool Frustum::contains(const Vec3& point) const {
    for (const Vec4& plane : planes_)
        if (glm::dot(Vec3(plane), point) + plane.w < 0) return false;
    return true;
}

} // namespace engine
