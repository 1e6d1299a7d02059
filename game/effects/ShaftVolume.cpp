/*
 * Fades a material by camera distance: start() finds the camera and material, and update() writes
 * the starting colour with a fresh alpha through TintedMaterial while the visibility callbacks
 * keep canCompute set.
 */
#include "game/effects/ShaftVolume.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/effects/tint_color.h"

#include <glm/geometric.hpp>

namespace game {

void ShaftVolume::start() {
    if (engine::Camera* camera = engine::Camera::main(world())) target = &camera->gameObject();
    if (auto* renderer = getComponent<engine::MeshRenderer>()) mat = renderer->material();
    if (mat) mainColor = mat->getColor(tintColorProperty(), mat->color());
    // Must follow the read above: take() adds a white "_TintColor" to a material without one, and
    // mainColor would then be white instead of the material's own colour.
    tinted_.take(mat);
}

void ShaftVolume::update() {
    if (!target || !mat || !canCompute) return;
    distance = glm::distance(transform().position(), target->transform().position());
    // With multiplier 100, a camera 50 away gives alpha 0.5.
    tinted_.setTint({mainColor.r, mainColor.g, mainColor.b, distance / multiplier});
}

void ShaftVolume::registerClass(engine::Registry& registry) {
    registry.add<ShaftVolume>("ShaftVolume")
        .field("target", &ShaftVolume::target)
        .field("mainColor", &ShaftVolume::mainColor)
        .field("multiplier", &ShaftVolume::multiplier)
        .field("MaxDistance", &ShaftVolume::MaxDistance)
        .field("distance", &ShaftVolume::distance)
        .field("eulerAngleOffset", &ShaftVolume::eulerAngleOffset)
        .field("canCompute", &ShaftVolume::canCompute);
}

} // namespace game
