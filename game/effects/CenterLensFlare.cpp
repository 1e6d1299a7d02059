/*
 * Switches a mesh renderer on and off with the visibility callbacks and records the state in
 * visible. Both callbacks look the renderer up afresh, so a change of parent is followed.
 */
#include "game/effects/CenterLensFlare.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"

namespace game {

engine::MeshRenderer* CenterLensFlare::nearestMesh() const {
    // Starts at the object itself, so its own renderer wins over an ancestor's; past the root the
    // lookup throws.
    for (engine::GameObject* object = &gameObject(); object; object = object->parent())
        if (auto* mesh = object->getComponent<engine::MeshRenderer>()) return mesh;
    throw engine::MissingReference("no mesh renderer on the object or its ancestors");
}

void CenterLensFlare::onBecameVisible() {
    nearestMesh()->setEnabled(true);
    visible = true;
}

void CenterLensFlare::onBecameInvisible() {
    nearestMesh()->setEnabled(false);
    visible = false;
}

void CenterLensFlare::registerClass(engine::Registry& registry) {
    registry.add<CenterLensFlare>("CenterLensFlare").field("visible", &CenterLensFlare::visible);
}

} // namespace game
