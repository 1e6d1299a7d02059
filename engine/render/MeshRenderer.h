#pragma once
#include "engine/core/FieldCodec.h"
#include "engine/core/MathTypes.h"
#include "engine/render/Renderer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Material;
class MeshData;
class Registry;

// A colour given straight on a renderer in scene data: the renderer gets its own material
// instance with that "_Color".
struct InlineColor {
    Color value;
    bool set = false;
};
template <>
struct FieldCodec<InlineColor> {
    static std::string typeName() { return "color"; }
    static std::optional<std::string> read(const nlohmann::json& v, InlineColor& out, LoadContext& ctx) {
        auto error = FieldCodec<Color>::read(v, out.value, ctx);
        if (!error) out.set = true;
        return error;
    }
};

// Draws a mesh (a primitive by name — "cube", "sphere", "cylinder", "plane", "quad" — or any
// MeshData asset) with a material.
class MeshRenderer : public Renderer {
public:
    std::shared_ptr<MeshData> mesh;

    // The material every renderer naming it shares; changing it changes them all.
    std::shared_ptr<Material> sharedMaterial() const { return sharedMaterial_; }
    void setSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own copy, made from the shared one on first use; changes stay here.
    std::shared_ptr<Material> material();
    void setMaterial(std::shared_ptr<Material> material);
    bool hasInstanceMaterial() const { return instance_ != nullptr; }
    // What is drawn: the instance if there is one, else the shared material (or the default).
    std::shared_ptr<Material> drawnMaterial() const;

    bool worldBounds(Bounds& out) const override;
    void collectDraws(DrawList& list, const Frustum& view) const override;
    void meshesToUpload(std::vector<std::shared_ptr<MeshData>>& out) const override;
    void awake() override;

    static void describe(Registry& registry);

private:
    std::shared_ptr<Material> sharedMaterial_;
    std::shared_ptr<Material> instance_;
    InlineColor inlineColor_;
    // Local bounds of the mesh, recomputed only when the mesh changes.
    mutable Bounds localBounds_;
    mutable const MeshData* boundsOf_ = nullptr;
    mutable uint64_t boundsRevision_ = 0;
};

} // namespace engine
