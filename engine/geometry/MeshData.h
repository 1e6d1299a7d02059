#pragma once
#include "engine/core/Asset.h"
#include "engine/core/MathTypes.h"

#include <cstdint>
#include <vector>

namespace engine {

// Triangles shared by the renderer (drawing) and the physics (mesh colliders).
class MeshData : public Asset {
public:
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<Vec4> colors;      // optional per-vertex colour
    std::vector<uint32_t> indices; // triangles, clockwise seen from the front (left-handed)
    // Bumped on every change so GPU copies know to re-upload.
    uint64_t revision = 0;

    void recalculateNormals();
    Vec3 boundsMin() const;
    Vec3 boundsMax() const;
};

// Primitive meshes, centred on the origin, 1 unit across (cylinder: radius 0.5, height 2).
std::shared_ptr<MeshData> makeCube();
std::shared_ptr<MeshData> makeSphere(int segments = 24, int rings = 16);
std::shared_ptr<MeshData> makeCylinder(int segments = 24);
std::shared_ptr<MeshData> makePlane(int cells = 10); // 10 x 10 units in x/z, facing up
std::shared_ptr<MeshData> makeQuad();                // 1 x 1 in x/y, facing -z (towards a default camera)

} // namespace engine
