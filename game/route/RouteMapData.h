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

struct LevelRoute {
    std::vector<RouteLeg> legs;
    float pickUp = 0;  // metres along the way to the centre of the pick-up volume
    float dropOff = 0; // and to the centre of the drop-off volume
};

// The whole map: its roads, the ground (mountains west, north and east, the sea south), woods
// and villages.
const map::MapData& routeMap();
const std::vector<RoadData>& roads();
// Index level - 1. The first leg starts at the level's start point.
const std::vector<LevelRoute>& levelRoutes();

} // namespace game::route_map
