#pragma once
#include <cmath>
#include <string>
#include <vector>

namespace game::route_map {

// The route play scene's map, as compact data: roads through control points over a 1 km
// square (x and z from 0 to kMapSize), and for each level the way its bus goes from the start
// point to the luggage and on to the drop-off. RouteMapGeometry turns it into curves,
// RouteMapBuilder into terrain, road meshes and trigger volumes.

constexpr float kMapSize = 1000;
constexpr float kRoadWidth = 9;       // asphalt, edge line to edge line
constexpr float kFreeHeading = NAN;

struct RoadPoint {
    float x = 0, z = 0;
    float y = 0;                      // road surface height
    // Yaw in degrees the road runs at here, in the road's own point order; NaN leaves it to the
    // neighbours.
    float heading = kFreeHeading;
    // Start points: the road is held straight and at `grade` (rise per metre in the road's order)
    // for a bus length either side, so a bus put there stands level and faces along it.
    bool hold = false;
    float grade = 0;
};

struct RoadData {
    std::string name;
    int group = 1; // which of the three road pieces (greenroad_N / snowroad_N) draws it
    std::vector<RoadPoint> points;
};

// Part of a level's way: along one road from one of its control points to another (either
// direction). Consecutive legs meet at a junction, where both roads have a control point.
struct RouteLeg {
    int road = 0;
    int from = 0;
    int to = 0;
};

struct LevelRoute {
    std::vector<RouteLeg> legs;
    float pickUp = 0;  // metres along the way to the centre of the pick-up volume
    float dropOff = 0; // and to the centre of the drop-off volume
};

const std::vector<RoadData>& roads();
// Index level - 1. The first leg starts at the level's start point.
const std::vector<LevelRoute>& levelRoutes();

} // namespace game::route_map
