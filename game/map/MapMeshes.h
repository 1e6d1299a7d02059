#pragma once
#include "engine/core/MathTypes.h"
#include "game/map/MapTerrain.h"
#include "game/map/MeshBuilder.h"
#include "game/map/RoadNetwork.h"

#include <limits>
#include <memory>
#include <vector>

namespace engine {
class MeshData;
}

namespace game::map {

// A rectangle of the map over x/z: the pieces whose start lies in it make one tile's mesh.
struct MapArea {
    engine::Vec2 min{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    engine::Vec2 max{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    bool contains(engine::Vec2 p) const { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; }
};

// The look of one road variant.
struct RoadPalette {
    engine::Color asphalt, shoulder, edgeLine, centreLine;
    static RoadPalette green();
    static RoadPalette snow();
};

// The asphalt, shoulders and markings of the roads of one group, as far as they start in
// `area`; null when none does.
std::shared_ptr<engine::MeshData> roadMesh(const RoadNetwork& network, int group, const RoadPalette& palette,
                                           const MapArea& area = {});

struct TreeSpot {
    engine::Vec3 base;
    float size = 1;
    bool conifer = true;
    int shade = 0;
};
// Where trees grow, as the map's WoodsShape says: in patches, off the roads, out of the sea and
// below the bare mountain tops.
std::vector<TreeSpot> treeSpots(const Terrain& terrain, const WoodsShape& woods);
// One tree of a kind and shade (0..2), green or snow-covered, at its base on the origin and of
// size 1: the woods stand it at their spots with treePose.
std::shared_ptr<engine::MeshData> treeShape(bool conifer, int shade, bool snow);
// The pose of the tree at `spot`: its base there, scaled by its size.
engine::Mat4 treePose(const TreeSpot& spot);

// Houses of the map's villages along the roads.
std::shared_ptr<engine::MeshData> villageMesh(const RoadNetwork& network, const Terrain& terrain);

// A flat mark, 1 x 1 in x/z.
std::shared_ptr<engine::MeshData> roadMarkMesh();

} // namespace game::map
