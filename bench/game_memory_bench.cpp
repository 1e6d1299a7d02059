// Memory as a player's machine sees it: the program itself, windowed, its peak resident set
// (libraries, driver and heap) from the kernel when it exits, with a store from a first start
// (the first-run settings, the view distance among them) and the quality level set. "Scene"
// starts straight in the play scene and runs 300 frames; "Played" goes there through the real
// menus with the bot (the menus' fonts, pictures and shaders come along) and stops after 600
// frames, a few seconds into driving: the bot's verdict on a level it had no time to finish is
// not asked for, only that the program ran and closed by itself. "FirstStart" is the scene on a
// machine the game never ran on: an empty cache folder, so the GL driver compiles every shader
// and the game keeps no linked programs, fonts or grounds yet.
#include "bench/ProgramRun.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/menus/saved_state.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The peak resident set of one run of the program with `args`, in MB; negative when it failed
// (exited with a code above `worstExit`, or was killed).
double peakResidentMb(const std::vector<std::string>& args, int worstExit = 0, const std::vector<std::string>& environment = {}) {
    const bench::ProgramExit run = bench::runProgram(args, "/dev/null", environment);
    return run.exited && run.code <= worstExit ? run.peakResidentMb : -1;
}

// A store after the program's first start, with the quality level as the settings panel saves it.
std::string storeAt(int quality, const std::vector<std::string>& environment) {
    const std::string path = (std::filesystem::temp_directory_path() / ("haulroad-bench-memory-" + std::to_string(getpid()) + ".sqlite")).string();
    std::filesystem::remove(path);
    if (peakResidentMb({"--headless", "--scene", "MainMenu", "--frames", "2", "--prefs", path}, 0, environment) < 0) return {};
    engine::PreferenceStore store(path);
    store.setInt(game::saved_state::kQuality, quality);
    store.checkpoint();
    return path;
}

void run(benchmark::State& state, std::vector<std::string> args, int worstExit = 0, const std::vector<std::string>& environment = {}) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    const std::string store = storeAt(int(state.range(0)), environment);
    if (store.empty()) {
        state.SkipWithError("the program's first start failed");
        return;
    }
    args.insert(args.end(), {"--windowed", "--prefs", store});
    double peak = 0;
    for (auto _ : state) {
        const double mb = peakResidentMb(args, worstExit, environment);
        if (mb < 0) {
            state.SkipWithError("the program failed");
            break;
        }
        peak = std::max(peak, mb);
    }
    state.counters["peak rss MB"] = peak;
    std::filesystem::remove(store);
}

void GameMemoryRouteScene(benchmark::State& state) { run(state, {"--scene", "truckgame 1", "--frames", "300"}); }
void GameMemoryCargoScene(benchmark::State& state) { run(state, {"--scene", "MainLevel", "--frames", "300"}); }
void GameMemoryCargoSceneFirstStart(benchmark::State& state) {
    const std::filesystem::path cache = std::filesystem::temp_directory_path() / ("haulroad-bench-cache-" + std::to_string(getpid()));
    std::filesystem::remove_all(cache);
    run(state, {"--scene", "MainLevel", "--frames", "300"}, 0, {"XDG_CACHE_HOME=" + cache.string()});
    std::filesystem::remove_all(cache);
}
// The bot exits 1 for a level cut short by the frame count.
void GameMemoryRoutePlayed(benchmark::State& state) { run(state, {"--autoplay", "route:1", "--frames", "600"}, 1); }
void GameMemoryCargoPlayed(benchmark::State& state) { run(state, {"--autoplay", "cargo:1", "--frames", "600"}, 1); }

BENCHMARK(GameMemoryRouteScene)->Arg(0)->Arg(3)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(GameMemoryCargoScene)->Arg(0)->Arg(3)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(GameMemoryCargoSceneFirstStart)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(GameMemoryRoutePlayed)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(GameMemoryCargoPlayed)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
