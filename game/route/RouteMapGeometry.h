#pragma once
#include "game/map/RoadNetwork.h"
#include "game/route/RouteMapData.h"

#include <vector>

namespace game::route_map {

using map::alongRoute;
using map::CurvePoint;
using map::directionOf;
using map::headingOf;
using map::RoadCurve;

// One level laid out: its way, and where on it the two stops are.
struct LevelPlan {
    std::vector<CurvePoint> route;
    CurvePoint pickUp;
    CurvePoint dropOff;
};

// Every road of the route map, and the ways of the levels along them.
class RouteNetwork : public map::RoadNetwork {
public:
    RouteNetwork() : RoadNetwork(routeMap()) {}
    // A level's way from its start point, a point every metre, directions in driving order.
    std::vector<CurvePoint> route(const LevelRoute& level) const { return RoadNetwork::route(level.legs); }
    // Level 1 ... 12.
    LevelPlan plan(int level) const;
};

} // namespace game::route_map
