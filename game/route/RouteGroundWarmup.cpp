#include "game/route/RouteGroundWarmup.h"

#include "engine/core/Registry.h"
#include "game/map/TerrainCache.h"
#include "game/route/RouteMapGeometry.h"

namespace game {

void RouteGroundWarmup::start() {
    map::buildTerrainAhead([] { return std::make_unique<route_map::RouteNetwork>(); });
}

void RouteGroundWarmup::registerClass(engine::Registry& registry) { registry.add<RouteGroundWarmup>("RouteGroundWarmup"); }

} // namespace game
