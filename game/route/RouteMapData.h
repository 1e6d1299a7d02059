#pragma once
#include "game/map/MapData.h"

#include <vector>

namespace game::route_map {

// The route play scene's map, as compact data: roads through control points over a 1 km
// square (x and z from 0 to kMapSize), and for each level the way its bus goes from the start
// point to the luggage and on to the drop-off. The shared map mechanism (game/map) turns it
// into curves, terrain, road meshes, woods and villages; RouteMapBuilder adds the stops.

using map::kFreeHeading;
using map::RoadData;
using map::RoadPoint;
using map::RouteLeg;

constexpr float kMapSize = 1000;
constexpr float kRoadWidth = 9; // every road of this map, edge line to edge line

// The three gate looks; each has its template and its opening clip.
enum class GateLook { Hinged, Barrier, Sliding };

// A gate or fence across the way, `at` metres along it, opened by the bus driving through a
// trigger volume ahead of it. `className` is the member of the gate and fence family that opens
// it; `opengate` opens a second gate `secondGap` metres further on.
struct GatePlace {
    float at = 0;
    const char* className = "";
    GateLook look = GateLook::Hinged;
    GateLook secondLook = GateLook::Hinged;
    float secondGap = 0; // 0: one gate
};

// What stands in a level's way, in metres along it. Rain starts at `rainOn` and stops at
// `rainOff` (negative: it rains on to the end). Water lies beside the way at `water`, a
// luggage-loss gully at `loss`, on the side given (+1 right of the driving direction, -1 left).
struct LevelProps {
    std::vector<GatePlace> gates;
    float rainOn = 0;
    float rainOff = -1;
    float water = 0;
    float waterSide = 1;
    float loss = 0;
    float lossSide = -1;
};

struct LevelRoute {
    std::vector<RouteLeg> legs;
    float pickUp = 0;  // metres along the way to the centre of the pick-up volume
    float dropOff = 0; // and to the centre of the drop-off volume
    LevelProps props;
};

// The hazards' and gates' measures, shared by the builder and its checks.
struct PropMeasures {
    static constexpr float gateTriggerAhead = 30;  // metres before the gate, centre of its trigger
    static constexpr float gateTriggerLength = 30;
    static constexpr float rainTriggerLength = 10;
    static constexpr float hazardFrom = 7.5f;       // metres off the centreline, the inner edge
    static constexpr float hazardWidth = 20;        // outwards from there
    static constexpr float hazardLength = 28;       // along the way
};

// The whole map: its roads, the ground (mountains west, north and east, the sea south), woods
// and villages.
const map::MapData& routeMap();
const std::vector<RoadData>& roads();
// Index level - 1. The first leg starts at the level's start point.
const std::vector<LevelRoute>& levelRoutes();

} // namespace game::route_map
