#pragma once
#include "engine/core/Component.h"

namespace engine {
class Registry;
}

namespace game {

// In the level menu: starts building the route map's ground on a worker thread while the player
// picks a level and the loading screen shows, so "truckgame 1" starts without building it (or,
// with a cache folder, reads it back from the file a former run left).
class RouteGroundWarmup : public engine::Component {
public:
    void start() override;
    static void registerClass(engine::Registry& registry);
};

} // namespace game
