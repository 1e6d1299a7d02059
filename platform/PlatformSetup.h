#pragma once

namespace engine {
class Registry;
class World;
}

namespace platform {

// The stand-ins of the outside packages: car controller, adverts, game services, browser.
void registerPlatformComponents(engine::Registry& registry);
void installPlatform(engine::World& world);

} // namespace platform
