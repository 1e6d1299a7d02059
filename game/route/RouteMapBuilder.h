#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/map/MapTerrain.h"
#include "game/route/RouteMapGeometry.h"

#include <memory>
#include <vector>

namespace engine {
class Material;
class MeshData;
class Registry;
}

namespace game {

// Builds the route play scene's map when the scene loads, from the compact data of
// RouteMapData through the shared map mechanism (game/map): the ground (its collider on `ground`, its green and snow looks on the two
// terrain objects), the three road pieces of each variant, the woods, the villages and the sea,
// and in each level root its luggage stop and drop-off stop with their trigger volumes
// (tags "pickluggage" and "dropluggage"). The level's luggage object is moved to its stop.
// Under each level root's "Props" it sets what the level's LevelProps place: gates and fences
// (from their templates) with the trigger that opens them, the rain switches, the water edge
// and the luggage-loss gully. The `scenery` objects are stood on the ground where they are.
class RouteMapBuilder : public engine::Component {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;

    ObjectRef ground;
    ObjectRef terrainGreen, terrainSnow;
    std::vector<ObjectRef> greenRoads; // three pieces, road groups 1..3
    std::vector<ObjectRef> snowRoads;
    ObjectRef greenTrees, snowTrees;
    ObjectRef village;
    ObjectRef sea;
    std::vector<ObjectRef> levels;  // L1 ... L12
    std::vector<ObjectRef> luggage; // GroundCrate1 ... GroundCrate12
    std::vector<ObjectRef> rain;    // the rain, its sky and its sound, switched on the way
    ObjectRef endgame;              // the time-out panel the hazards show
    ObjectRef steer;                // the steering-mode button (its changecontrol)
    std::vector<ObjectRef> scenery; // stood on the ground at their x and z

    void awake() override;

    static void registerClass(engine::Registry& registry);

private:
    void buildLevels(const route_map::RouteNetwork& network, const map::Terrain& terrain);
    void buildProps(engine::GameObject& root, const route_map::LevelProps& props, const std::vector<route_map::CurvePoint>& way,
                    const map::Terrain& terrain);
    void placeGate(engine::GameObject& props, const route_map::GatePlace& gate, const std::vector<route_map::CurvePoint>& way);
    void placeHazard(engine::GameObject& props, const char* name, float at, float side, const std::vector<route_map::CurvePoint>& way,
                     const map::Terrain& terrain,
                     bool water);
    void wetRoadsInRain();
    std::shared_ptr<engine::Material> painted_;
    std::shared_ptr<engine::Material> roadPaint_; // the roads' own, so rain can wet them alone
    struct HazardLooks {
        std::shared_ptr<engine::MeshData> marker;
        std::shared_ptr<engine::Material> water, gully;
    } hazardLooks_;
};

} // namespace game
