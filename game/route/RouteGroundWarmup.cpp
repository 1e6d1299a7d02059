#include "game/route/RouteGroundWarmup.h"

#include "engine/core/Registry.h"
#include "game/map/TerrainCache.h"
#include "game/route/RouteMapData.h"

namespace game {

void RouteGroundWarmup::start() {
    map::buildTerrainAhead(route_map::routeMap());
}

void RouteGroundWarmup::registerClass(engine::Registry& registry) { registry.add<RouteGroundWarmup>("RouteGroundWarmup"); }

} // namespace game
