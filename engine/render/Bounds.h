#pragma once
#include "engine/core/MathTypes.h"

namespace engine {

// An axis-aligned box in world (or local) space.
struct Bounds {
    Vec3 min{0, 0, 0};
    Vec3 max{0, 0, 0};

    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 extents() const { return (max - min) * 0.5f; }
    void encapsulate(const Vec3& point);
    void encapsulate(const Bounds& other);
    // The box around `local` after a transform (scale, rotation and translation).
    static Bounds transformed(const Bounds& local, const Mat4& matrix);
    static Bounds around(const Vec3& center, const Vec3& halfSize) { return {center - halfSize, center + halfSize}; }
};

// The six planes of a view volume, read from a view-projection matrix (clip space z in -w..w).
class Frustum {
public:
    Frustum() = default;
    explicit Frustum(const Mat4& viewProjection);

    bool intersects(const Bounds& box) const;
    // Whether the box, swept on without end along `direction`, meets the volume: whether
    // something there can shadow the volume for a light shining along `direction`.
    bool intersectsSwept(const Bounds& box, const Vec3& direction) const;
    bool contains(const Vec3& point) const;

private:
    Vec4 planes_[6]{};
};

} // namespace engine
