#pragma once
#include "engine/core/Asset.h"
#include "engine/core/MathTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

class MeshData;

// A coarser stand-in for a mesh, drawn where the difference cannot be seen.
struct MeshLevel {
    std::shared_ptr<MeshData> mesh;
    // The farthest its surface strays from the full mesh's, in the mesh's own units.
    float error = 0;
};

// Whether a mesh keeps its arrays once the GPU has a copy. Mesh colliders read them, as do
// coarser levels built from a mesh, another GL context and one made again after a loss; a mesh
// built only to be drawn (map pieces, terrain chunks) lets them go and keeps its counts and bounds.
enum class CpuCopy { Kept, ReleasedAfterUpload };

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
    // Coarser levels, finest first; empty for a mesh that has none.
    std::vector<MeshLevel> levels;
    CpuCopy cpuCopy = CpuCopy::Kept;

    void recalculateNormals();
    // These stay right after releaseCpuCopy().
    Vec3 boundsMin() const;
    Vec3 boundsMax() const;
    size_t vertexCount() const;
    size_t triangleCount() const;

    // Frees the arrays, keeping the counts and bounds for this revision. Filling the mesh again
    // and bumping the revision makes it a mesh with arrays again.
    void releaseCpuCopy();
    // False once the arrays were released and nothing refilled them since.
    bool holdsCpuCopy() const;
    // Holds arrays it lets go once uploaded: worth uploading early.
    bool awaitsUploadToRelease() const { return cpuCopy == CpuCopy::ReleasedAfterUpload && holdsCpuCopy(); }

private:
    struct ReleasedShape {
        uint64_t revision = 0;
        Vec3 boundsMin{0}, boundsMax{0};
        size_t vertices = 0, triangles = 0;
    };
    const ReleasedShape* released() const;
    std::optional<ReleasedShape> released_;
};

// The coarsest of `mesh`'s levels whose error stays within `tolerancePixels` where one unit of
// the mesh covers `pixelsPerUnit` pixels on screen; `mesh` itself when none does.
const std::shared_ptr<MeshData>& detailLevel(const std::shared_ptr<MeshData>& mesh, float pixelsPerUnit,
                                             float tolerancePixels);

// Primitive meshes, centred on the origin, 1 unit across (cylinder: radius 0.5, height 2).
// The sphere and cylinder carry coarser levels for the distance.
std::shared_ptr<MeshData> makeCube();
std::shared_ptr<MeshData> makeSphere(int segments = 24, int rings = 16);
std::shared_ptr<MeshData> makeCylinder(int segments = 24);
std::shared_ptr<MeshData> makePlane(int cells = 10); // 10 x 10 units in x/z, facing up
std::shared_ptr<MeshData> makeQuad();                // 1 x 1 in x/y, facing -z (towards a default camera)

} // namespace engine
