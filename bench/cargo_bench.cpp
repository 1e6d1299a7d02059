// One frame of the cargo play scene "MainLevel", headless as the bots run it: the truck of the
// first level driven along its way by the cargo bot at the keys, its cargo loose on the bed,
// every script, the physics steps with their triggers, and the visibility bookkeeping. Timing
// starts once the truck is under way and covers 40 s of driving, well before the finish.
#include "app/CargoBot.h"
#include "app/Game.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderSystem.h"
#include "game/menus/scene_names.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kDrivingFrames = 40 * 60;

void CargoLevelFrameDriving(benchmark::State& state) {
    engine::Log::setLevel(engine::LogLevel::Warning);
    const std::string store = (std::filesystem::temp_directory_path() / "haulroad-bench-cargo.sqlite").string();
    std::filesystem::remove(store);
    app::Options options;
    options.headless = true;
    options.prefsPath = store;
    auto world = app::makeWorld(options);
    world->loadSceneNow(game::scene_names::kMainMenu);
    std::string said;
    app::CargoBot bot(1, 1, [&](const std::string& line) { said = line; });

    // Up to speed first: the scene loads (twice) and the truck sets off.
    auto speed = [&] {
        engine::GameObject* truck = world->findWithTag(game::scene_names::kPlayerTag);
        auto* body = truck ? truck->getComponent<engine::Rigidbody>() : nullptr;
        return body ? glm::length(body->velocity()) : 0.0f;
    };
    for (int frame = 0; frame < 60 * 60 && speed() < 5 && !bot.finished(); ++frame) {
        bot.step(*world);
        world->frame(kFrame);
    }
    if (speed() < 5) {
        state.SkipWithError(("the truck never got going: " + said).c_str());
        return;
    }
    for (auto _ : state) {
        bot.step(*world);
        world->frame(kFrame);
    }
    if (bot.finished()) state.SkipWithError(("the run ended while timed: " + said).c_str());
    state.counters["speed m/s"] = speed();
    state.counters["visible"] = world->system<engine::RenderSystem>()->lastFrame().visibleRenderers;
    world.reset();
    std::filesystem::remove(store);
    engine::Log::setLevel(engine::LogLevel::Info);
}
BENCHMARK(CargoLevelFrameDriving)->Unit(benchmark::kMicrosecond)->Iterations(kDrivingFrames);

} // namespace
