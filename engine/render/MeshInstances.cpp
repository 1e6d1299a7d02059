/*
 * Groups poses by mesh and emits one instanced draw per visible group. add changes only
 * object-space data and marks the world data stale; worldBounds and collectDraws call refreshWorld
 * first, which rebuilds it when needed. Each group's InstanceSet is shared with the draws made
 * from it and rewritten in place.
 */
#include "engine/render/MeshInstances.h"

#include "engine/core/World.h"
#include "engine/geometry/MeshData.h"
#include "engine/render/Material.h"

#include <algorithm>

namespace engine {

void MeshInstances::add(const std::shared_ptr<MeshData>& mesh, const std::vector<Mat4>& poses) {
    if (!mesh || poses.empty()) return;
    const Bounds shape{mesh->boundsMin(), mesh->boundsMax()};
    // Meshes match by pointer, so two equal meshes held separately form two groups.
    auto group = std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) { return g.mesh == mesh; });
    if (group == groups_.end())
        group = groups_.insert(groups_.end(), Group{mesh, {}, Bounds::transformed(shape, poses.front()), std::make_shared<InstanceSet>()});
    for (const Mat4& pose : poses) group->localBounds.encapsulate(Bounds::transformed(shape, pose));
    group->poses.insert(group->poses.end(), poses.begin(), poses.end());
    worldStale_ = true;
}

size_t MeshInstances::poseCount() const {
    size_t count = 0;
    for (const Group& group : groups_) count += group.poses.size();
    return count;
}

void MeshInstances::refreshWorld() const {
    const Mat4& world = transform().localToWorld();
    // A still object costs one matrix comparison per call. When it moves, or anything was added,
    // every group is rebuilt.
    if (!worldStale_ && world == worldOf_) return;
    for (const Group& group : groups_) {
        InstanceSet& set = *group.world;
        set.poses.resize(group.poses.size());
        // The pose applies first and the object's transform second, taking mesh space through
        // object space to world space.
        for (size_t i = 0; i < group.poses.size(); ++i) set.poses[i] = InstancePose::at(world * group.poses[i]);
        set.bounds = Bounds::transformed(group.localBounds, world);
        // The set's address stays the same across rebuilds, so this count is what shows that its
        // contents changed.
        ++set.revision;
    }
    worldOf_ = world;
    worldStale_ = false;
}

bool MeshInstances::worldBounds(Bounds& out) const {
    if (groups_.empty()) return false;
    refreshWorld();
    out = groups_.front().world->bounds;
    for (const Group& group : groups_) out.encapsulate(group.world->bounds);
    return true;
}

void MeshInstances::collectDraws(DrawList& list, const Frustum& view) const {
    refreshWorld();
    for (const Group& group : groups_) {
        // Culling is per group: one pose's box in view can bring in every pose of that mesh.
        if (group.mesh->triangleCount() == 0 || !view.intersects(group.world->bounds)) continue;
        MeshDraw draw;
        draw.mesh = group.mesh;
        draw.material = material;
        draw.model = worldOf_;
        draw.bounds = group.world->bounds;
        draw.instances = group.world;
        draw.castShadows = castShadows;
        draw.receiveShadows = receiveShadows;
        list.meshes.push_back(std::move(draw));
    }
}

void MeshInstances::meshesToUpload(std::vector<std::shared_ptr<MeshData>>& out) const {
    for (const Group& group : groups_)
        if (group.mesh->awaitsUploadToRelease()) out.push_back(group.mesh);
}

void MeshInstances::describe(Registry& registry) {
    registry.add<MeshInstances>("MeshInstances")
        .field("material", &MeshInstances::material)
        .field<bool>("castShadows", &MeshInstances::castShadows)
        .field<bool>("receiveShadows", &MeshInstances::receiveShadows);
}

} // namespace engine
