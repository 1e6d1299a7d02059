// A frame of a play scene as the player sees it: drawn offscreen at 1280 x 720 under the chosen
// quality, with every script, the physics and the GUI; waited on until the GPU is done. The route
// scene "truckgame 1" with the first bus at level 1's start, and the cargo scene "MainLevel".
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
#include <cstring>
#include <unistd.h>
#include <epoxy/gl.h>
#include <filesystem>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The process's resident high-water mark starts again from what is resident now. Earlier
// benchmarks' worlds are gone by then; the heap they freed goes back to the system first, so the
// peak that follows is the next world's own (plus the program and the libraries it has mapped,
// as the game's own figure has). False where the kernel cannot reset it.
bool restartResidentPeak() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs) return false;
    const bool written = std::fputs("5", refs) >= 0;
    return std::fclose(refs) == 0 && written;
}

// The resident high-water mark (VmHWM) in megabytes; 0 where it cannot be read.
double residentPeakMegabytes() {
    double kilobytes = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "VmHWM:", 6) == 0) kilobytes = std::atof(line + 6);
        std::fclose(status);
    }
    return kilobytes / 1024;
}

void playFrame(benchmark::State& state, const char* scene) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    engine::Log::setLevel(engine::LogLevel::Warning);
    // One store per process: several benchmark runs may share the temporary folder.
    const std::string store =
        (std::filesystem::temp_directory_path() / ("haulroad-bench-play-" + std::to_string(getpid()) + ".sqlite")).string();
    std::filesystem::remove(store);
    const bool peakRestarted = restartResidentPeak();
    app::Options options;
    options.prefsPath = store;
    options.headless = false;
    options.screenshot = "unused.png"; // offscreen drawing; nothing is written
    auto world = app::makeWorld(options);
    // The main menu first: it writes the settings a fresh store lacks (the view distance among
    // them). Then the first vehicle on level 1, as the menus leave them.
    world->loadSceneNow(game::scene_names::kMainMenu);
    world->runFrames(2);
    world->prefs().setInt("truck", 1);
    world->prefs().setInt("Levels", 1);
    world->setQualityLevel(int(state.range(0)));
    world->loadSceneNow(scene);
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
    // From making the world to here: its menu, the play scene's load and every frame drawn.
    if (peakRestarted) state.counters["peak rss MB"] = residentPeakMegabytes();
    world.reset();
    std::filesystem::remove(store);
    engine::Log::setLevel(engine::LogLevel::Info);
}

void RoutePlayFrame(benchmark::State& state) { playFrame(state, game::scene_names::kRoutePlay); }
void CargoPlayFrame(benchmark::State& state) { playFrame(state, game::scene_names::kCargoPlay); }

BENCHMARK(RoutePlayFrame)->Arg(0)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CargoPlayFrame)->Arg(0)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
