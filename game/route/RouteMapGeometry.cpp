/*
 * Turns a one-based level number into its route points and two stops; a number outside the table
 * throws from at().
 */
#include "game/route/RouteMapGeometry.h"

namespace game::route_map {

LevelPlan RouteNetwork::plan(int level) const {
    const LevelRoute& data = levelRoutes().at(static_cast<size_t>(level - 1));
    LevelPlan out;
    out.route = route(data);
    out.pickUp = alongRoute(out.route, data.pickUp);
    out.dropOff = alongRoute(out.route, data.dropOff);
    return out;
}

} // namespace game::route_map
