#pragma once
#include "engine/core/MathTypes.h"
#include "engine/render/Bounds.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Material;
class MeshData;
class ParticleSystem;

// One pose of an instanced draw as the shaders take it: the model matrix and its normal matrix.
struct InstancePose {
    float model[16];
    float normal[9];
    static InstancePose at(const Mat4& model);
};

// The world poses of one mesh drawn many times at once. The revision moves with every change, so
// whatever kept a picture of them (the shadow map) knows to draw again.
struct InstanceSet {
    std::vector<InstancePose> poses;
    Bounds bounds;
    uint64_t revision = 0;
};

// One mesh to draw with one material at one pose, or at each pose of `instances`.
struct MeshDraw {
    std::shared_ptr<MeshData> mesh;
    std::shared_ptr<Material> material;
    Mat4 model{1};
    Bounds bounds;
    bool castShadows = true;
    bool receiveShadows = true;
    // Drawn at these poses instead of at `model`; `bounds` holds them all.
    std::shared_ptr<const InstanceSet> instances;
    size_t instanceCount() const { return instances ? instances->poses.size() : 1; }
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
