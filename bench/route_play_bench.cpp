// A frame of the route play scene "truckgame 1" as the player sees it: drawn offscreen at
// 1280 x 720 under the chosen quality, the bus standing at level 1's start with every script,
// the physics and the GUI; waited on until the GPU is done.
#include "PassCounters.h"

#include "app/Game.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/RenderSystem.h"
#include "game/menus/scene_names.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <epoxy/gl.h>
#include <filesystem>

namespace {

// Resident memory of the process now, in megabytes (software GL keeps its textures and targets
// in here too).
double residentMegabytes() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

void RoutePlayFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    engine::Log::setLevel(engine::LogLevel::Warning);
    const std::string store = (std::filesystem::temp_directory_path() / "haulroad-bench-route.sqlite").string();
    std::filesystem::remove(store);
    app::Options options;
    options.prefsPath = store;
    options.headless = false;
    options.screenshot = "unused.png"; // offscreen drawing; nothing is written
    auto world = app::makeWorld(options);
    // The main menu first: it writes the settings a fresh store lacks (the view distance among
    // them). Then the first bus on level 1, as the menus leave them.
    world->loadSceneNow(game::scene_names::kMainMenu);
    world->runFrames(2);
    world->prefs().setInt("truck", 1);
    world->prefs().setInt("Levels", 1);
    world->setQualityLevel(int(state.range(0)));
    world->loadSceneNow(game::scene_names::kRoutePlay);
    world->runFrames(30);
    glFinish();
    for (auto _ : state) {
        world->frame(1.0f / 60.0f);
        glFinish();
    }
    bench::addPassTimes(state, *world);
    const engine::FrameStats& stats = world->system<engine::RenderSystem>()->lastFrame();
    state.counters["visible"] = stats.visibleRenderers;
    state.counters["draws"] = stats.drawCalls;
    state.counters["triangles"] = stats.sceneTriangles;
    state.counters["shadow_triangles"] = stats.shadowTriangles;
    state.counters["rss MB"] = residentMegabytes();
    world.reset();
    std::filesystem::remove(store);
    engine::Log::setLevel(engine::LogLevel::Info);
}
BENCHMARK(RoutePlayFrame)->Arg(0)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
