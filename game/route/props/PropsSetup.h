#pragma once

namespace engine {
class Registry;
}

namespace game {

// The route props and hazards: the gate and fence family, the rain switches and the rain's look,
// water and luggage-loss zones, circling and switched-on scenery.
void registerRouteProps(engine::Registry& registry);

} // namespace game
