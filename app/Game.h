#pragma once
#include "app/Options.h"

#include <memory>

namespace engine {
class Registry;
class World;
}

namespace app {

void registerAllComponents(engine::Registry& registry);
// A world with every system installed and every component class registered. An empty
// `options.contentDir` keeps the world's default data folder.
std::unique_ptr<engine::World> makeWorld(const Options& options);
// The program: finds the data, checks the scene and the display, then runs the loop. Returns the
// exit code; a run that cannot start says why in one line on stderr.
int runGame(const Options& options);

} // namespace app
