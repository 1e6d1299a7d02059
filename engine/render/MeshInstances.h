#pragma once
#include "engine/core/MathTypes.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

#include <memory>
#include <vector>

namespace engine {

class Material;
class MeshData;
class Registry;

// Draws meshes at many poses, every pose of one mesh in one instanced draw: a wood's trees, a
// fence's posts. Each mesh is held once however often it stands, so a wood costs the memory of
// its few tree shapes and a pose per tree, not a merged mesh of every tree.
//
// Poses are in the object's space and must not mirror. Each mesh's poses are culled together by
// their common box, as one merged mesh would be.
class MeshInstances : public Renderer {
public:
    // Shared by every pose; the default material when null.
    std::shared_ptr<Material> material;

    // Stands `mesh` at `poses` too; a mesh added before gets the poses added to its own.
    void add(const std::shared_ptr<MeshData>& mesh, const std::vector<Mat4>& poses);
    size_t meshCount() const { return groups_.size(); }
    size_t poseCount() const;

    bool worldBounds(Bounds& out) const override;
    void collectDraws(DrawList& list, const Frustum& view) const override;
    void meshesToUpload(std::vector<std::shared_ptr<MeshData>>& out) const override;

    static void describe(Registry& registry);

private:
    struct Group {
        std::shared_ptr<MeshData> mesh;
        std::vector<Mat4> poses;
        Bounds localBounds; // round every pose, in the object's space
        std::shared_ptr<InstanceSet> world;
    };
    // Works the world poses out again when the object moved or a mesh was added.
    void refreshWorld() const;

    std::vector<Group> groups_;
    mutable Mat4 worldOf_{1};
    mutable bool worldStale_ = true;
};

} // namespace engine
