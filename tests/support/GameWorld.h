#pragma once
#include "app/Game.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"

#include <memory>

namespace testsupport {

// The game's world as the program makes it, headless, with its store kept in memory and random
// draws that repeat.
inline std::unique_ptr<engine::World> headlessGameWorld() {
    app::Options options;
    options.headless = true;
    options.prefsPath = ":memory:";
    options.seed = 7;
    return app::makeWorld(options);
}

// The same with the route mode's choices stored: bus `truck` on level `level`.
inline std::unique_ptr<engine::World> routeGameWorld(int truck, int level) {
    auto world = headlessGameWorld();
    world->prefs().setInt("truck", truck);
    world->prefs().setInt("Levels", level);
    return world;
}

} // namespace testsupport
