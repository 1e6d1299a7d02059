/*
 * Turns one mesh and the material in force into an entry of the draw list. The material is the
 * shared one until something asks for a private copy, which then wins for as long as it exists.
 * The mesh's own box is cached by address and revision, and both culling and the choice of detail
 * level work from its world-space form.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/World.h"
#include "engine/geometry/MeshData.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"

#include <algorithm>
#include <cmath>

namespace engine {

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> material) {
    sharedMaterial_ = std::move(material);
    // An old instance would hide the new shared material, so it is dropped along with the edits
    // made to it.
    instance_ = nullptr;
}

std::shared_ptr<Material> MeshRenderer::material() {
    // Even a caller that only reads causes the split from the shared material; drawnMaterial()
    // looks without making a copy.
    if (!instance_) instance_ = sharedMaterial_ ? sharedMaterial_->instantiate() : std::make_shared<Material>(ShaderKind::Lit);
    return instance_;
}

void MeshRenderer::setMaterial(std::shared_ptr<Material> material) { instance_ = std::move(material); }

std::shared_ptr<Material> MeshRenderer::drawnMaterial() const { return instance_ ? instance_ : sharedMaterial_; }

void MeshRenderer::awake() {
    if (inlineColor_.set) material()->setColor(inlineColor_.value);
}

bool MeshRenderer::worldBounds(Bounds& out) const {
    if (!mesh || mesh->vertexCount() == 0) return false;
    if (boundsOf_ != mesh.get() || boundsRevision_ != mesh->revision) {
        localBounds_ = {mesh->boundsMin(), mesh->boundsMax()};
        boundsOf_ = mesh.get();
        boundsRevision_ = mesh->revision;
    }
    out = Bounds::transformed(localBounds_, transform().localToWorld());
    return true;
}

void MeshRenderer::collectDraws(DrawList& list, const Frustum&) const {
    if (!mesh || mesh->triangleCount() == 0) return;
    MeshDraw draw;
    draw.material = drawnMaterial();
    draw.model = transform().localToWorld();
    worldBounds(draw.bounds);
    draw.mesh = mesh;
    if (!mesh->levels.empty() && list.pixelAngle > 0) {
        // Clamping the eye into the box gives its nearest point, so the distance is 0 inside it
        // and pixelsPerUnit becomes infinite. With a largest axis scale of 2, distance 10 and
        // pixelAngle 0.002, a mesh unit covers 2 / (10 * 0.002) = 100 pixels.
        const float distance = glm::length(list.eye - glm::clamp(list.eye, draw.bounds.min, draw.bounds.max));
        const float scale = std::max({glm::length(Vec3(draw.model[0])), glm::length(Vec3(draw.model[1])),
                                      glm::length(Vec3(draw.model[2]))});
        const float pixelsPerUnit = distance > 0 ? scale / (distance * list.pixelAngle) : INFINITY;
        draw.mesh = detailLevel(mesh, pixelsPerUnit, DrawList::detailTolerance);
    }
    draw.castShadows = castShadows;
    draw.receiveShadows = receiveShadows;
    list.meshes.push_back(std::move(draw));
}

void MeshRenderer::meshesToUpload(std::vector<std::shared_ptr<MeshData>>& out) const {
    if (mesh && mesh->awaitsUploadToRelease()) out.push_back(mesh);
}

void MeshRenderer::describe(Registry& registry) {
    registry.add<MeshRenderer>("MeshRenderer")
        .field("mesh", &MeshRenderer::mesh)
        .field("material", &MeshRenderer::sharedMaterial_)
        .field("color", &MeshRenderer::inlineColor_)
        .field<bool>("castShadows", &MeshRenderer::castShadows)
        .field<bool>("receiveShadows", &MeshRenderer::receiveShadows);
}

} // namespace engine
