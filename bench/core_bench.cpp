/*
 * Measures two costs of the engine's core: one frame of a world full of components that do next to
 * nothing, and the loading of a large scene. The frame benchmark fills its world once and times
 * only the calls to World::frame. The load benchmark writes a generated JSON file first, then
 * parses it and builds it into a new World in each iteration, so registering the type and
 * destroying the world are timed too.
 */
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

class Idle : public Component {
public:
    void update() override {}
};

class Waiter : public Component {
public:
    Routine Wait() {
        // At 1/60 s a frame, 1000 s is about 60,000 frames, so a timed frame nearly always finds
        // this routine waiting, not resuming.
        for (;;) co_await WaitForSeconds{1000};
    }
};

// One frame with 10,000 components that each have an empty update, plus 1,000 waiting sequences.
void CoreFrameOverhead(benchmark::State& state) {
    World world;
    world.registry().add<Idle>("Idle");
    world.registry().add<Waiter>("Waiter").routine("Wait", &Waiter::Wait);
    for (int i = 0; i < 10000; ++i) world.createObject("idle" + std::to_string(i)).addComponent<Idle>();
    for (int i = 0; i < 1000; ++i) world.createObject("wait" + std::to_string(i)).addComponent<Waiter>().startRoutine("Wait");
    // Two untimed frames keep any first-frame work of the new components out of the measurement.
    world.runFrames(2);
    for (auto _ : state) world.frame(1.0f / 60.0f);
    state.counters["components"] = 11000;
    state.counters["sequences"] = 1000;
}
BENCHMARK(CoreFrameOverhead)->Unit(benchmark::kMicrosecond);

class Tagged : public Component {
public:
    int number = 0;
    Vec3 offset{0};
    Ref<GameObject> other;
};

// Parsing and building a 5,000-object scene file with a component and a reference on each object.
void CoreLoad5000ObjectScene(benchmark::State& state) {
    std::string path = (std::filesystem::temp_directory_path() / "haulroad-bench-5000.json").string();
    {
        nlohmann::json objects = nlohmann::json::array();
        for (int i = 0; i < 5000; ++i) {
            objects.push_back({{"name", "o" + std::to_string(i)},
                               {"position", {i % 100, 0, i / 100}},
                               {"components", {{{"type", "Tagged"},
                                                {"fields", {{"number", i}, {"offset", {1, 2, 3}}, {"other", "o" + std::to_string((i + 1) % 5000)}}}}}}});
        }
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the timed loop reads it.
        std::ofstream(path) << nlohmann::json{{"objects", objects}}.dump();
    }
    for (auto _ : state) {
        World world;
        world.registry().add<Tagged>("Tagged")
            .field("number", &Tagged::number)
            .field("offset", &Tagged::offset)
            .field("other", &Tagged::other);
        std::string error;
        auto data = parseJsonFile(path, &error);
        LoadReport report = instantiateData(world, *data, path, nullptr, nullptr);
        benchmark::DoNotOptimize(report.roots.size());
        if (!report.problems.empty()) state.SkipWithError("load reported problems");
    }
    std::filesystem::remove(path);
    state.counters["objects"] = 5000;
}
BENCHMARK(CoreLoad5000ObjectScene)->Unit(benchmark::kMillisecond);

} // namespace
