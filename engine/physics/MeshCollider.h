#pragma once
#include "engine/geometry/MeshData.h"
#include "engine/physics/Collider.h"

namespace engine {

// Triangles of a mesh asset. Convex: the hull of its vertices, for any body. Not convex: the
// triangles themselves, for static and kinematic use only (on a dynamic body the hull is used).
class MeshCollider : public Collider {
public:
    std::shared_ptr<MeshData> mesh;
    bool convex = false;

    ShapeBuild buildShape(const Vec3& scale) const override;
};

} // namespace engine
