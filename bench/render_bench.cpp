#include "engine/EngineSetup.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshData.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSetup.h"
#include "engine/render/RenderSystem.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <epoxy/gl.h>

using namespace engine;

namespace {

constexpr int objectCount = 2000;

// 2,000 lit shapes in a 50 x 40 grid, 3 m apart, in front of the demo scene's camera.
void addGrid(World& world) {
    const char* meshes[] = {"cube", "sphere", "cylinder"};
    std::shared_ptr<Material> paints[6];
    for (int i = 0; i < 6; ++i)
        paints[i] = std::make_shared<Material>(ShaderKind::Lit, Color{0.3f + 0.12f * i, 0.8f - 0.1f * i, 0.5f, 1});
    for (int i = 0; i < objectCount; ++i) {
        GameObject& object = world.createObject("Shape " + std::to_string(i));
        object.transform().setPosition({-75.0f + 3.0f * (i % 50), 0.5f, 6.0f + 3.0f * (i / 50)});
        object.transform().setEulerAngles({0, float(i * 37 % 360), 0});
        auto& renderer = object.addComponent<MeshRenderer>();
        renderer.mesh = world.assets().get<MeshData>(meshes[i % 3]);
        renderer.setSharedMaterial(paints[i % 6]);
    }
}

bool haveDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

// One whole frame at 1280 x 720 offscreen: visibility, shadow map, scene, image effects and the
// UI pass of the demo scene, waited on until the GPU is done. The argument is the quality level.
void RenderFrame2000Objects(benchmark::State& state) {
    if (!haveDisplay()) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    World world;
    registerEngineComponents(world.registry());
    EngineConfig config;
    config.headless = false;
    config.offscreen = true;
    config.silent = true;
    world.screen().width = 1280;
    world.screen().height = 720;
    installEngineSystems(world, config);
    auto* system = world.system<RenderSystem>();
    if (!system || !system->hasContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    if (!world.loadSceneNow("Render Demo")) {
        state.SkipWithError("Render Demo scene missing");
        return;
    }
    addGrid(world);
    world.setQualityLevel(int(state.range(0)));
    world.runFrames(3); // uploads and shader warm-up
    glFinish();
    for (auto _ : state) {
        world.frame(1.0f / 60.0f);
        glFinish();
    }
    const FrameStats& stats = system->lastFrame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["visible"] = stats.visibleRenderers;
    state.counters["draws"] = stats.drawCalls;
    state.counters["scene_px"] = double(stats.sceneWidth) * stats.sceneHeight;
}
BENCHMARK(RenderFrame2000Objects)->Arg(0)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The CPU side alone, headless: bounds, frustum tests and visibility bookkeeping for 2,000 renderers.
void RenderVisibility2000ObjectsHeadless(benchmark::State& state) {
    World world;
    registerEngineComponents(world.registry());
    installRendering(world, EngineConfig{});
    world.createObject("Main Camera").transform().setPosition({0, 3, -9});
    world.find("Main Camera")->addComponent<Camera>();
    addGrid(world);
    world.runFrames(2);
    for (auto _ : state) world.frame(1.0f / 60.0f);
    state.counters["visible"] = world.system<RenderSystem>()->lastFrame().visibleRenderers;
}
BENCHMARK(RenderVisibility2000ObjectsHeadless)->Unit(benchmark::kMicrosecond);

} // namespace
