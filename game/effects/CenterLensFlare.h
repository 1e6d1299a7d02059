#pragma once
#include "engine/core/Component.h"

namespace engine {
class MeshRenderer;
class Registry;
}

namespace game {

// Shows the nearest mesh (on its own object, else on an ancestor) only while its object is on
// screen. When that mesh is the one whose visibility is reported, it stays hidden once hidden:
// scenes put the reporting renderer on a child of the mesh.
class CenterLensFlare : public engine::Component {
public:
    bool visible = false;

    void onBecameVisible() override;
    void onBecameInvisible() override;

    static void registerClass(engine::Registry& registry);

private:
    engine::MeshRenderer* nearestMesh() const;
};

} // namespace game
