/*
 * Turns a level's plan into the list of places to reach, in driving order, each pairing a copied
 * position with its fixed words.
 */
#include "game/guidance/Objectives.h"

#include "game/cargo/CargoMapData.h"
#include "game/route/RouteMapGeometry.h"

namespace game::guidance {

std::vector<Objective> routeObjectives(const route_map::RouteNetwork& network, int level) {
    const route_map::LevelPlan plan = network.plan(level);
    return {{kPickUpWords, plan.pickUp.position}, {kDropOffWords, plan.dropOff.position}};
}

std::vector<Objective> cargoObjectives(const cargo_map::CargoNetwork& network, size_t level) {
    return {{kFinishWords, network.plan(level).finish.position}};
}

} // namespace game::guidance
