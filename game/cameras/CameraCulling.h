#pragma once
#include "engine/core/Component.h"

#include <vector>

namespace engine {
class Registry;
}

namespace game {

// Per-layer view distances for the camera on its object: every layer as far as
// `defaultDistance` (also the far clip plane) except up to four listed ones; a layer listed
// twice keeps the later distance. The map builders' layers are named in game/map/MapLayers.h.
class CameraCulling : public engine::Component {
public:
    std::vector<float> LayerIndex; // built at start, 32 entries
    float defaultDistance = 1000;
    int LayerID1 = 0;
    float LayerDistance1 = 300;
    int LayerID2 = 0;
    float LayerDistance2 = 300;
    int LayerID3 = 0;
    float LayerDistance3 = 300;
    int LayerID4 = 0;
    float LayerDistance4 = 300;

    void start() override;

    static void registerClass(engine::Registry& registry);
};

} // namespace game
