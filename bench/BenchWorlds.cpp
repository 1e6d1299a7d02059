/*
 * Builds a world that draws offscreen and fills it with 2,000 objects for render benchmarks.
 * openRenderWorld() registers components, sets the screen size, installs the systems and checks
 * for a GL context before either filler runs. Mixed adds its grid to a loaded scene, while Peer
 * builds camera, sun, fog and boxes from nothing. Positions, turns and colours follow from the
 * object's index alone, so each run gets the same layout.
 */
#include "BenchWorlds.h"

#include "engine/EngineSetup.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshData.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

#include <cmath>

using namespace engine;

namespace bench {

namespace {

constexpr int objectCount = 2000;

// 2,000 lit shapes in a 50 x 40 grid, 3 m apart, in front of the demo scene's camera.
void addMixedGrid(World& world) {
    const char* meshes[] = {"cube", "sphere", "cylinder"};
    std::shared_ptr<Material> paints[6];
    // Six materials are shared by the whole grid, so the object count does not raise the material
    // count.
    for (int i = 0; i < 6; ++i)
        paints[i] = std::make_shared<Material>(ShaderKind::Lit, Color{0.3f + 0.12f * i, 0.8f - 0.1f * i, 0.5f, 1});
    for (int i = 0; i < objectCount; ++i) {
        GameObject& object = world.createObject("Shape " + std::to_string(i));
        // Columns run from x = -75 to 72 and rows from z = 6 to 123; i = 51 is the second column
        // of the second row, at x = -72, z = 9.
        object.transform().setPosition({-75.0f + 3.0f * (i % 50), 0.5f, 6.0f + 3.0f * (i / 50)});
        // 37 shares no factor with 360, so the turns repeat only after 360 objects.
        object.transform().setEulerAngles({0, float(i * 37 % 360), 0});
        auto& renderer = object.addComponent<MeshRenderer>();
        renderer.mesh = world.assets().get<MeshData>(meshes[i % 3]);
        // As 6 is a multiple of 3, each paint stays with one mesh: paints 0 and 3 go on cubes
        // only.
        renderer.setSharedMaterial(paints[i % 6]);
    }
}

// Hue in turns, full value and 0.6 saturation as the peer colours its boxes.
Color hueColor(float hue) {
    // A hue of 0.5 gives h = 3, chroma 0.54, x 0.54 and m 0.36, so sector 3 yields (0.36, 0.9,
    // 0.9), a cyan.
    const float h = hue * 6, saturation = 0.6f, value = 0.9f;
    const float chroma = value * saturation, x = chroma * (1 - std::abs(std::fmod(h, 2.0f) - 1)), m = value - chroma;
    const int sector = int(h) % 6;
    const float r[] = {chroma, x, 0, 0, x, chroma}, g[] = {x, chroma, chroma, x, 0, 0}, b[] = {0, 0, x, chroma, chroma, x};
    return {r[sector] + m, g[sector] + m, b[sector] + m, 1};
}

// The peer's world in our axes (left-handed, z forward): its camera 20 m back and 12 m up,
// pitched 20 degrees down, the boxes running away from it. The peer gives every box its own
// material object in one of 37 hues; here the 37 hues are 37 shared materials, the same picture.
void addPeerWorld(World& world) {
    world.setSky("sky_clear");
    // Held by reference so that the settings reach the render system itself. The system is used
    // unchecked here because openRenderWorld() has already tested it.
    FogSettings& fog = world.system<RenderSystem>()->environment().fog;
    fog.enabled = true;
    fog.mode = FogMode::Linear;
    fog.start = 50;
    fog.end = 400;

    GameObject& eye = world.createObject("Main Camera");
    eye.tag = "MainCamera";
    eye.transform().setPosition({0, 12, -20});
    eye.transform().setEulerAngles({20, 0, 0});
    Camera& camera = eye.addComponent<Camera>();
    camera.farClipPlane = 1000;

    GameObject& sunObject = world.createObject("Sun");
    sunObject.transform().setEulerAngles({50, -30, 0});
    Light& sun = sunObject.addComponent<Light>();
    sun.type = LightType::Directional;
    sun.shadows = true;

    constexpr int hues = 37;
    std::shared_ptr<Material> paints[hues];
    // Dividing by the count keeps the last hue at 36/37; a hue of 1 would repeat the red of hue 0.
    for (int i = 0; i < hues; ++i) paints[i] = std::make_shared<Material>(ShaderKind::Lit, hueColor(float(i) / hues));
    const auto cube = world.assets().get<MeshData>("cube");
    for (int i = 0; i < objectCount; ++i) {
        GameObject& object = world.createObject("Box " + std::to_string(i));
        // Fifty boxes to a row, x from -100 to 96 and z from 5 to 161, so the far rows lie well
        // into the fog.
        object.transform().setPosition({(i % 50) * 4.0f - 100.0f, 0, float(i / 50) * 4.0f + 5.0f});
        auto& renderer = object.addComponent<MeshRenderer>();
        renderer.mesh = cube;
        renderer.setSharedMaterial(paints[i % hues]);
    }
    world.instantiate("perf_bench_ui", Vec3(0), Quat(1, 0, 0, 0));
}

} // namespace

const char* nameOf(BenchWorld which) { return which == BenchWorld::Mixed ? "mixed" : "peer"; }

std::unique_ptr<World> openRenderWorld(BenchWorld which, int quality, std::string& error) {
    auto world = std::make_unique<World>();
    registerEngineComponents(world->registry());
    EngineConfig config;
    config.headless = false;
    config.offscreen = true;
    config.silent = true;
    world->screen().width = 1280;
    world->screen().height = 720;
    installEngineSystems(*world, config);
    auto* system = world->system<RenderSystem>();
    // Tested before any content is added, since the peer world needs the render system. On this
    // and the other failure the unique_ptr frees the half-built world.
    if (!system || !system->hasContext()) {
        error = "no GL context: run under xvfb-run";
        return nullptr;
    }
    if (which == BenchWorld::Mixed) {
        if (!world->loadSceneNow("Render Demo")) {
            error = "Render Demo scene missing";
            return nullptr;
        }
        addMixedGrid(*world);
    } else {
        addPeerWorld(*world);
    }
    world->setQualityLevel(quality);
    return world;
}

} // namespace bench
