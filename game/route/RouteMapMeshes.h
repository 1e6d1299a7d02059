#pragma once
#include "engine/core/MathTypes.h"
#include "game/route/RouteMapGeometry.h"
#include "game/route/RouteMapTerrain.h"

#include <memory>
#include <vector>

namespace engine {
class MeshData;
}

namespace game::route_map {

// Collects flat-shaded, vertex-coloured triangles into one mesh.
class MeshBuilder {
public:
    MeshBuilder();
    // Front side towards `facing` (the winding is chosen to match).
    void triangle(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Color color, engine::Vec3 facing);
    // a, b, c, d in order round the quad.
    void quad(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d, engine::Color color, engine::Vec3 facing);
    // A box turned by `yaw` degrees about y, standing on `base` (centre of its bottom face).
    void box(engine::Vec3 base, engine::Vec3 size, float yaw, engine::Color color);
    // An upright prism of `sides` faces, open at the bottom (a trunk, a post), or with `topRadius` 0 a cone.
    void prism(engine::Vec3 base, float radius, float topRadius, float height, int sides, engine::Color color);
    bool empty() const;
    std::shared_ptr<engine::MeshData> finish();

private:
    std::shared_ptr<engine::MeshData> mesh_;
};

// The look of one road variant.
struct RoadPalette {
    engine::Color asphalt, shoulder, edgeLine, centreLine;
    static RoadPalette green();
    static RoadPalette snow();
};

// The asphalt, shoulders and markings of the roads of one group (1..3).
std::shared_ptr<engine::MeshData> roadMesh(const RouteNetwork& network, int group, const RoadPalette& palette);

struct TreeSpot {
    engine::Vec3 base;
    float size = 1;
    bool conifer = true;
    int shade = 0;
};
// Where trees grow: in patches, off the roads, out of the sea and below the bare mountain tops.
std::vector<TreeSpot> treeSpots(const Terrain& terrain);
// The trees that stand in one tile of the map, green or snow-covered.
std::shared_ptr<engine::MeshData> treeMesh(const std::vector<TreeSpot>& spots, engine::Vec2 tileMin, engine::Vec2 tileMax,
                                           bool snow);

// Houses of the villages along the roads.
std::shared_ptr<engine::MeshData> villageMesh(const RouteNetwork& network, const Terrain& terrain);

// A bus-stop shelter with its sign, its back to the verge, opening towards -x (the road).
std::shared_ptr<engine::MeshData> shelterMesh(engine::Color signColor);
// A flat mark on the road, 1 x 1 in x/z.
std::shared_ptr<engine::MeshData> roadMarkMesh();

} // namespace game::route_map
