// The scene switch a player waits through between the level menu and the route: "Level Selection"
// loaded and run, then "truckgame 1" loaded and its first frame run (the advert delay is the
// menu's own and not in here). The first switch of the process builds the route map; later ones
// may reuse what an earlier load made, or what the menu started building while it was shown.
// Drawn offscreen when there is a display, else headless. "switch ms" is the figure a player
// waits besides the advert delay: the load and the first frame, averaged over every switch;
// "load ms" and "first frame ms" are its two parts.
#include "app/Game.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/menus/scene_names.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void SceneSwitchLevelMenuToRoute(benchmark::State& state) {
    engine::Log::setLevel(engine::LogLevel::Warning);
    const std::string store = (std::filesystem::temp_directory_path() / "haulroad-bench-switch.sqlite").string();
    std::filesystem::remove(store);
    app::Options options;
    options.prefsPath = store;
    const bool drawn = std::getenv("DISPLAY") != nullptr;
    options.headless = !drawn;
    if (drawn) options.screenshot = "unused.png"; // offscreen drawing; nothing is written
    auto world = app::makeWorld(options);
    // The main menu first: it writes the settings a fresh store lacks (the view distance among
    // them). Then the first bus on level 1, as the menus leave them.
    world->loadSceneNow(game::scene_names::kMainMenu);
    world->runFrames(2);
    world->prefs().setInt("truck", 1);
    world->prefs().setInt("Levels", 1);
    double first = 0, later = 0, loading = 0, all = 0;
    int switches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world->loadSceneNow(game::scene_names::kLevelMenu);
        // The menu's loading screen shows for 3 s after a level is picked (the player's own time
        // choosing comes on top).
        world->runFrames(3 * 60);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        world->loadSceneNow(game::scene_names::kRoutePlay);
        loading += millisecondsSince(start);
        world->runFrames(1);
        const double took = millisecondsSince(start);
        all += took;
        if (switches++ == 0) first = took;
        else later += took;
    }
    state.counters["first ms"] = first;
    if (switches > 1) state.counters["later ms"] = later / (switches - 1);
    state.counters["switch ms"] = all / switches;
    state.counters["load ms"] = loading / switches;
    state.counters["first frame ms"] = (all - loading) / switches;
    state.counters["drawn"] = drawn;
    world.reset();
    std::filesystem::remove(store);
    engine::Log::setLevel(engine::LogLevel::Info);
}
BENCHMARK(SceneSwitchLevelMenuToRoute)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();

} // namespace
