#pragma once
#include "engine/core/Component.h"
#include "engine/render/Bounds.h"

#include <memory>
#include <vector>

namespace engine {

struct DrawList;
class Frustum;
class MeshData;

// Something drawn in the 3D scene. The render system tests its bounds against every enabled
// camera each frame and tells the object's components when it becomes visible or invisible.
class Renderer : public Component {
public:
    static constexpr const char* kindName = "renderer";

    bool castShadows = true;
    bool receiveShadows = true;

    // True while at least one enabled camera sees it (after the latest render pass).
    bool isVisible() const { return visible_; }
    // World-space box; empty renderers report false.
    virtual bool worldBounds(Bounds& out) const = 0;
    // Adds what this renderer draws inside `view` to the list.
    virtual void collectDraws(DrawList& list, const Frustum& view) const = 0;
    // Adds the meshes it draws that let their arrays go once uploaded. The render system uploads
    // them when the renderer joins, so a piece never in view does not keep its arrays all game.
    virtual void meshesToUpload(std::vector<std::shared_ptr<MeshData>>& out) const { (void)out; }

private:
    friend class RenderSystem;
    void joinSystems() final;
    void leaveSystems() final;
    bool visible_ = false;
};

} // namespace engine
