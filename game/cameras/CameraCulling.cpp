/*
 * Fills a table with one view distance per render layer and hands it to the camera on the same
 * object. The work is done once, in start, so changing the distance fields afterwards does not
 * reach the camera. The table is passed on only when it is complete.
 */
#include "game/cameras/CameraCulling.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/render/Camera.h"

#include <string>

namespace game {

void CameraCulling::start() {
    auto* camera = getComponent<engine::Camera>();
    if (!camera) throw engine::MissingReference("no camera on this object");
    camera->farClipPlane = defaultDistance;
    LayerIndex.assign(engine::Camera::layerCount, defaultDistance);
    const std::pair<int, float> special[] = {
        {LayerID1, LayerDistance1}, {LayerID2, LayerDistance2}, {LayerID3, LayerDistance3}, {LayerID4, LayerDistance4}};
    // The pairs are applied in order. With the default fields all four ids are 0, so layer 0 ends
    // at 300 while the others keep 1000. An id of -1 or 32 throws before the table reaches the
    // camera.
    for (const auto& [layer, distance] : special) {
        if (layer < 0 || layer >= engine::Camera::layerCount)
            throw engine::MissingReference("layer " + std::to_string(layer) + " is not one of the 32 layers");
        LayerIndex[size_t(layer)] = distance;
    }
    camera->layerCullDistances = LayerIndex;
}

void CameraCulling::registerClass(engine::Registry& registry) {
    registry.add<CameraCulling>("CameraCulling")
        .field("defaultDistance", &CameraCulling::defaultDistance)
        .field("LayerID1", &CameraCulling::LayerID1)
        .field("LayerDistance1", &CameraCulling::LayerDistance1)
        .field("LayerID2", &CameraCulling::LayerID2)
        .field("LayerDistance2", &CameraCulling::LayerDistance2)
        .field("LayerID3", &CameraCulling::LayerID3)
        .field("LayerDistance3", &CameraCulling::LayerDistance3)
        .field("LayerID4", &CameraCulling::LayerID4)
        .field("LayerDistance4", &CameraCulling::LayerDistance4);
}

} // namespace game
