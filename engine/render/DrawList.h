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
    void clear() {
        meshes.clear();
        particles.clear();
    }
};

} // namespace engine
