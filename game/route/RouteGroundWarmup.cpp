/*
 * Hands the route map's data and the world's cache folder to buildTerrainAhead; RouteMapBuilder
 * later calls cachedTerrain with the same folder.
 */
#include "game/route/RouteGroundWarmup.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/map/TerrainCache.h"
#include "game/route/RouteMapData.h"

namespace game {

void RouteGroundWarmup::start() {
    map::buildTerrainAhead(route_map::routeMap(), world().options().cacheDir);
}

void RouteGroundWarmup::registerClass(engine::Registry& registry) { registry.add<RouteGroundWarmup>("RouteGroundWarmup"); }

} // namespace game
