// One whole frame of the route play scene "truckgame 1" at 1280 x 720 offscreen under the
// player's settings: the first argument is the quality level, the second which of the settings'
// effects are on (1 bloom, 2 fog, 4 colour grading, 8 the light shafts and flares). Quality 3
// with none against quality 3 with each one alone gives what each effect costs.
#include "app/Game.h"
#include "app/Options.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/RenderSystem.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <epoxy/gl.h>
#include <filesystem>
#include <string>

namespace {

enum Effect { kBloom = 1, kFog = 2, kGrading = 4, kLightEffects = 8, kAllEffects = 15 };

void RouteSceneWithSettings(benchmark::State& state) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    engine::Log::setLevel(engine::LogLevel::Warning);
    const int quality = int(state.range(0));
    const int effects = int(state.range(1));
    app::Options options;
    options.screenshot = "unused.png"; // offscreen rendering
    options.prefsPath = (std::filesystem::temp_directory_path() / "haulroad-bench-settings.sqlite").string();
    std::filesystem::remove(options.prefsPath);
    {
        engine::World store(engine::WorldOptions{HAULROAD_CONTENT_DIR, options.prefsPath});
        engine::PreferenceStore& prefs = store.prefs();
        for (const char* key : {"FirstRun", "Level0", "Truck0", "AmbientSound"}) prefs.setInt(key, 3);
        prefs.setInt("Levels", 1);
        prefs.setInt("Quality", quality);
        prefs.setFloat("ViewDistance", 430);
        prefs.setInt("Bloom", effects & kBloom ? 3 : 0);
        prefs.setInt("Fog", effects & kFog ? 3 : 0);
        prefs.setInt("ColorGrading", effects & kGrading ? 3 : 0);
        prefs.commit();
    }
    auto world = app::makeWorld(options);
    world->setResolution(1280, 720, false);
    if (!world->loadSceneNow("truckgame 1")) {
        state.SkipWithError("the route play scene did not load");
        return;
    }
    world->runFrames(3);
    if (!(effects & kLightEffects))
        if (engine::GameObject* lights = world->find("Light Effects")) world->destroy(*lights);
    // The settings applied and shaders warm, and ten seconds of game time so every particle effect
    // has reached its steady fill (a second was once measured: the mist then stood a quarter full).
    world->runFrames(600);
    glFinish();
    for (auto _ : state) {
        world->frame(1.0f / 60.0f);
        glFinish();
    }
    const engine::FrameStats& stats = world->system<engine::RenderSystem>()->lastFrame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["effect_passes"] = stats.effectPasses;
    state.counters["draws"] = stats.drawCalls;
}
BENCHMARK(RouteSceneWithSettings)
    ->ArgNames({"quality", "effects"})
    ->Args({0, kAllEffects})
    ->Args({3, kAllEffects})
    ->Args({5, kAllEffects})
    ->Args({3, 0})
    ->Args({3, kBloom})
    ->Args({3, kFog})
    ->Args({3, kGrading})
    ->Args({3, kLightEffects})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

} // namespace
