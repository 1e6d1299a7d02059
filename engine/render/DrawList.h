#pragma once
#include "engine/core/MathTypes.h"
#include "engine/render/Bounds.h"

#include <memory>
#include <vector>

namespace engine {

class Material;
class MeshData;
class ParticleSystem;

// One mesh to draw with one material at one pose.
struct MeshDraw {
    std::shared_ptr<MeshData> mesh;
    std::shared_ptr<Material> material;
    Mat4 model{1};
    Bounds bounds;
    bool castShadows = true;
    bool receiveShadows = true;
};

// What renderers hand the drawing code for one view; filled on the CPU.
struct DrawList {
    std::vector<MeshDraw> meshes;
    std::vector<const ParticleSystem*> particles;
    // Where the view is seen from, for choosing a mesh's level of detail: the eye, and the metres
    // one pixel covers per metre of distance (0: every mesh in full).
    Vec3 eye{0};
    float pixelAngle = 0;
    // How far, in pixels, a coarser level may stray from the full mesh before it shows.
    static constexpr float detailTolerance = 0.5f;
    void clear() {
        meshes.clear();
        particles.clear();
    }
};

} // namespace engine
