/*
 * Checks that a frame of GlRenderer makes no C++ heap allocation once the renderer has warmed up.
 * The global operator new is replaced by one that counts, and the test copies a small world's
 * camera, draws, shadow and lights into a CameraView and SceneInputs. A lambda then draws these
 * same inputs three times uncounted and once counted. The statistics of the counted frame show
 * that the zero was not reached by drawing nothing.
 */
#include "engine/core/World.h"
#include "engine/geometry/MeshData.h"
#include "engine/render/Bloom.h"
#include "engine/render/Camera.h"
#include "engine/render/ColorGrading.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PostEffect.h"
#include "engine/render/RenderSetup.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Skies.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Counts the C++ heap allocations of this program while `counting` is on.
namespace {
// Atomic because operator new can run on any thread; an allocation by another thread during the
// counted frame adds to the total too.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
} // namespace

// Takes its memory from malloc, since a new expression in here would call itself. A size of 0
// becomes 1: malloc(0) may return null, which would be thrown as bad_alloc.
void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Both forms must release with free, to match the malloc above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace engine;

namespace {

// A frame with every pass the renderer has: shadow map, sky, lit and unlit, transparent glass,
// lamps, particles, bloom and grading, at the finest quality.
TEST(GlRendererWarmFrame, AllocatesNothingOnTheHeap) {
    World world;
    world.screen().width = 320;
    world.screen().height = 180;
    EngineConfig config;
    config.headless = false;
    config.offscreen = true;
    registerRenderComponents(world.registry());
    installRendering(world, config);
    ASSERT_TRUE(world.system<RenderSystem>()->hasContext()) << "needs a display: run under xvfb-run";
    std::string error;
    auto renderer = GlRenderer::create(world.options().contentDir + "/shaders", error);
    ASSERT_TRUE(renderer) << error;

    auto shape = [&](const char* mesh, Vec3 at, std::shared_ptr<Material> material) -> MeshRenderer& {
        GameObject& object = world.createObject(mesh);
        object.transform().setPosition(at);
        auto& drawn = object.addComponent<MeshRenderer>();
        drawn.mesh = world.assets().get<MeshData>(mesh);
        drawn.setSharedMaterial(std::move(material));
        return drawn;
    };
    shape("plane", {0, 0, 0}, std::make_shared<Material>(ShaderKind::Lit, Color::green()));
    // Even i gives spheres at x = -3, -1, 1 and odd i cubes at x = -2, 0, 2, each with a material
    // of its own.
    for (int i = 0; i < 6; ++i) shape(i % 2 ? "cube" : "sphere", {i - 3.0f, 1, 2}, std::make_shared<Material>(ShaderKind::Lit));
    shape("cube", {0, 2, 0}, std::make_shared<Material>(ShaderKind::Unlit, Color::red()));
    auto glass = std::make_shared<Material>(ShaderKind::Lit, Color{0.5f, 0.7f, 1, 0.4f});
    glass->blend = BlendMode::Transparent;
    shape("cube", {1, 1, 0}, glass);
    GameObject& puff = world.createObject("Puff");
    auto& particles = puff.addComponent<ParticleSystem>();
    particles.emitting = false;
    particles.lifetime = 100;
    particles.Emit(20);

    GameObject& eye = world.createObject("Main Camera");
    eye.transform().setPosition({0, 2, -6});
    Camera& camera = eye.addComponent<Camera>();
    eye.addComponent<Bloom>();
    eye.addComponent<ColorGrading>().saturation = 1.2f;
    // The world runs only here. Later frames draw from the copied view, so no component update
    // falls into the counted one.
    world.runFrames(1);

    CameraView view;
    view.pixelRect = camera.pixelRect();
    view.view = camera.viewMatrix();
    view.projection = camera.projectionMatrix();
    view.viewProjection = view.projection * view.view;
    view.position = eye.transform().position();
    view.clear = ClearFlags::Sky;
    const Frustum frustum(view.viewProjection);
    for (Renderer* drawn : world.findObjectsOfType<Renderer>()) drawn->collectDraws(view.draws, frustum);
    ASSERT_FALSE(view.draws.particles.empty());
    collectPostEffects(eye, view.effects);
    view.shadow.enabled = true;
    view.shadow.mapSize = 1024;
    // Looks along the same direction as sunDirection below. The near plane at -20 keeps casters on
    // the light's side of the origin inside the box.
    view.shadow.lightViewProjection = glm::orthoLH_NO(-10.0f, 10.0f, -10.0f, 10.0f, -20.0f, 20.0f) *
                                      glm::lookAtLH(Vec3(0), Vec3(0.3f, -1, 0.4f), Vec3(0, 1, 0));
    // Must follow the collecting above, or the shadow pass would have no casters.
    view.shadow.casters = view.draws;

    SceneInputs scene;
    scene.quality = QualitySettings::forLevel(5);
    scene.quality.bloom = scene.quality.colorGrading = true;
    scene.sky = world.assets().get<Material>(skyNames().front());
    ASSERT_TRUE(scene.sky);
    scene.hasSun = true;
    scene.sunDirection = glm::normalize(Vec3(0.3f, -1, 0.4f));
    scene.sunRadiance = Vec3(1);
    for (int i = 0; i < 4; ++i) {
        LightData lamp;
        lamp.position = {i - 2.0f, 1, 1};
        lamp.range = 4;
        scene.lights.push_back(lamp);
    }

    auto frame = [&] {
        FrameStats stats;
        renderer->beginFrame(320, 180);
        renderer->drawCamera(view, scene, stats);
        renderer->endScene();
        return stats;
    };
    // Whatever the renderer allocates on first use has to happen in these frames.
    for (int i = 0; i < 3; ++i) frame();
    allocations = 0;
    counting = true;
    const FrameStats stats = frame();
    // Switched off before the checks, so that allocations made by the test framework stay out of
    // the count.
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_GT(stats.drawCalls, 4) << "the frame drew";
    EXPECT_GT(stats.effectPasses, 2) << "bloom and grading ran";
    EXPECT_EQ(stats.shadowMapSize, 1024);
}

} // namespace
