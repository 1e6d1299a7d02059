#pragma once
#include "app/Options.h"

#include <memory>

namespace engine {
class Registry;
class World;
}

namespace app {

void registerAllComponents(engine::Registry& registry);
// A world with every system installed and every component class registered.
std::unique_ptr<engine::World> makeWorld(const Options& options);
int runGame(const Options& options);

} // namespace app
