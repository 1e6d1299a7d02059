#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <memory>
#include <vector>

namespace engine {
class Material;
class Registry;
}

namespace game {

namespace route_map {
class RouteNetwork;
}

// Builds the route play scene's map when the scene loads, from the compact data of
// RouteMapData through the shared map mechanism (game/map): the ground (its collider on `ground`, its green and snow looks on the two
// terrain objects), the three road pieces of each variant, the woods, the villages and the sea,
// and in each level root its luggage stop and drop-off stop with their trigger volumes
// (tags "pickluggage" and "dropluggage"). The level's luggage object is moved to its stop.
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

    void awake() override;

    static void registerClass(engine::Registry& registry);

private:
    void buildLevels(const route_map::RouteNetwork& network);
    std::shared_ptr<engine::Material> painted_;
};

} // namespace game
