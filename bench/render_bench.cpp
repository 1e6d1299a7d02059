#include "BenchWorlds.h"
#include "PassCounters.h"

#include "engine/EngineSetup.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshData.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSetup.h"
#include "engine/render/RenderSystem.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <epoxy/gl.h>
#include <sys/resource.h>

using namespace engine;

namespace {

// Page faults so far: memory handed back to the kernel and touched again shows here, whatever
// else the machine is doing.
long pageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

bool haveDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

// One whole frame at 1280 x 720 offscreen: visibility, shadow map, scene, image effects and the
// UI pass, waited on until the GPU is done. The argument is the quality level.
void renderFrames(benchmark::State& state, bench::BenchWorld which) {
    if (!haveDisplay()) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    std::string error;
    auto world = bench::openRenderWorld(which, int(state.range(0)), error);
    if (!world) {
        state.SkipWithError(error.c_str());
        return;
    }
    world->runFrames(3); // uploads and shader warm-up
    glFinish();
    const long faultsBefore = pageFaults();
    for (auto _ : state) {
        world->frame(1.0f / 60.0f);
        glFinish();
    }
    state.counters["faults/frame"] = double(pageFaults() - faultsBefore) / double(state.iterations());
    bench::addPassTimes(state, *world);
    const FrameStats& stats = world->system<RenderSystem>()->lastFrame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["visible"] = stats.visibleRenderers;
    state.counters["draws"] = stats.drawCalls;
    state.counters["scene_px"] = double(stats.sceneWidth) * stats.sceneHeight;
    state.counters["triangles"] = stats.sceneTriangles;
    state.counters["shadow_tris"] = stats.shadowTriangles;
}

void RenderFrame2000Objects(benchmark::State& state) { renderFrames(state, bench::BenchWorld::Mixed); }
BENCHMARK(RenderFrame2000Objects)->Arg(0)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void RenderFramePeerWorld(benchmark::State& state) { renderFrames(state, bench::BenchWorld::Peer); }
BENCHMARK(RenderFramePeerWorld)->Arg(0)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The CPU side alone, headless: bounds, frustum tests and visibility bookkeeping for 2,000 renderers.
void RenderVisibility2000ObjectsHeadless(benchmark::State& state) {
    World world;
    registerEngineComponents(world.registry());
    installRendering(world, EngineConfig{});
    world.createObject("Main Camera").transform().setPosition({0, 3, -9});
    world.find("Main Camera")->addComponent<Camera>();
    const char* meshes[] = {"cube", "sphere", "cylinder"};
    for (int i = 0; i < 2000; ++i) {
        GameObject& object = world.createObject("Shape " + std::to_string(i));
        object.transform().setPosition({-75.0f + 3.0f * (i % 50), 0.5f, 6.0f + 3.0f * (i / 50)});
        object.addComponent<MeshRenderer>().mesh = world.assets().get<MeshData>(meshes[i % 3]);
    }
    world.runFrames(2);
    for (auto _ : state) world.frame(1.0f / 60.0f);
    state.counters["visible"] = world.system<RenderSystem>()->lastFrame().visibleRenderers;
}
BENCHMARK(RenderVisibility2000ObjectsHeadless)->Unit(benchmark::kMicrosecond);

} // namespace
