// Counts the heap allocations of warm frames. The global operator new is replaced in this
// executable only, so nothing else is affected. On failure the call stacks of the first few
// allocations are printed (symbol names need the executable linked with -rdynamic).
#include "BenchWorlds.h"

#include "engine/EngineSetup.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshData.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSetup.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiDrawList.h"
#include "game/guidance/Guide.h"
#include "game/guidance/Minimap.h"
#include "game/guidance/RouteLine.h"
#include "game/route/RouteMapGeometry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <functional>
#include <new>
#include <string>
#include <unistd.h>

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
constexpr int tracedLimit = 12;
constexpr int traceDepth = 14;
void* traces[tracedLimit][traceDepth];
int traceSizes[tracedLimit];
thread_local bool inHook = false;

void noteAllocation() {
    if (!counting.load(std::memory_order_relaxed) || inHook) return;
    const long index = allocations.fetch_add(1);
    if (index < tracedLimit) {
        inHook = true;
        traceSizes[index] = backtrace(traces[index], traceDepth);
        inHook = false;
    }
}

void* allocate(std::size_t size) {
    noteAllocation();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    noteAllocation();
    const std::size_t align = std::max(sizeof(void*), static_cast<std::size_t>(alignment));
    void* p = nullptr;
    if (posix_memalign(&p, align, size ? size : 1) != 0) throw std::bad_alloc();
    return p;
}

// Counts the allocations `run` makes; prints where the first ones came from.
long allocationsDuring(const std::function<void()>& run) {
    allocations = 0;
    counting = true;
    run();
    counting = false;
    const long counted = allocations.load();
    for (long i = 0; i < std::min<long>(counted, tracedLimit); ++i) {
        std::fprintf(stderr, "allocation %ld of %ld:\n", i + 1, counted);
        backtrace_symbols_fd(traces[i] + 1, traceSizes[i] - 1, STDERR_FILENO);
    }
    return counted;
}

constexpr int warmFrames = 5;
constexpr int countedFrames = 3;

// The render step's bookkeeping without a GL context: bounds, culling, visibility, draw lists.
TEST(WarmFrame, VisibilityPassAllocatesNothing) {
    engine::World world;
    engine::registerEngineComponents(world.registry());
    engine::installRendering(world, engine::EngineConfig{});
    engine::GameObject& eye = world.createObject("Main Camera");
    eye.transform().setPosition({0, 3, -9});
    eye.addComponent<engine::Camera>();
    const auto sphere = world.assets().get<engine::MeshData>("sphere");
    for (int i = 0; i < 500; ++i) {
        engine::GameObject& object = world.createObject("Ball " + std::to_string(i));
        object.transform().setPosition({-25.0f + 2.0f * (i % 25), 0.5f, 2.0f * (i / 25)});
        object.addComponent<engine::MeshRenderer>().mesh = sphere;
    }
    world.runFrames(warmFrames);
    EXPECT_EQ(allocationsDuring([&] { world.runFrames(countedFrames); }), 0);
}

// The guidance's work in a frame, once warm: following the bus along its way, laying the
// chevrons afresh (here every frame, where the game does it every few metres) and drawing the
// minimap.
TEST(WarmFrame, GuidanceFollowingTheBusAllocatesNothing) {
    namespace gd = game::guidance;
    const game::route_map::RouteNetwork network;
    const gd::RoadGraph graph(network);
    gd::Guide guide(graph, gd::routeObjectives(network, 1));
    const auto way = network.plan(1).route; // level 1's own way, which the guide's follows
    gd::Minimap map;
    map.setRoads(network);
    engine::MeshData line;
    engine::UiDrawList list;
    engine::UiLayout layout;
    layout.rect = {40, 290, 200, 200};
    float along = 0;
    auto frame = [&] {
        along += 0.5f;
        const auto at = game::map::alongRoute(way, along);
        if (guide.follow(at.position)) map.setWay(guide.way());
        gd::fillRouteLine(line, guide.way(), guide.along() + 8);
        map.setView(at.position, {at.direction.x, 0, at.direction.y}, guide.along(), &guide.objective()->position);
        list.clear();
        map.draw(list, layout);
    };
    for (int i = 0; i < warmFrames; ++i) frame();
    ASSERT_FALSE(list.vertices().empty()) << "the map drew something";
    EXPECT_EQ(allocationsDuring([&] {
                  for (int i = 0; i < 20; ++i) frame();
              }),
              0);
}

// The benchmark's worlds drawn at the default quality, warmed up.
class DrawnFrame : public ::testing::TestWithParam<bench::BenchWorld> {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display: run under xvfb-run";
        std::string error;
        world = bench::openRenderWorld(GetParam(), 3, error);
        ASSERT_TRUE(world) << error;
        // Four seconds of game time in long frames first: the demo's smoke lives 2.5 s, so its
        // particle count (and the buffers that hold them) has settled before counting.
        world->runFrames(12, 1.0f / 3);
        world->runFrames(warmFrames);
    }
    std::unique_ptr<engine::World> world;
};

// The 3D scene: shadows, sky, lit meshes, smoke and image effects.
TEST_P(DrawnFrame, SceneAllocatesNothing) {
    auto* system = world->system<engine::RenderSystem>();
    EXPECT_EQ(allocationsDuring([&] {
                  for (int i = 0; i < countedFrames; ++i) system->render(*world);
              }),
              0);
}

// The whole frame: scripts, rendering, the GUI pass with its label and button, the frame's end.
TEST_P(DrawnFrame, WholeFrameAllocatesNothing) {
    EXPECT_EQ(allocationsDuring([&] { world->runFrames(countedFrames); }), 0);
}

INSTANTIATE_TEST_SUITE_P(Worlds, DrawnFrame, ::testing::Values(bench::BenchWorld::Peer, bench::BenchWorld::Mixed),
                         [](const auto& info) { return std::string(bench::nameOf(info.param)); });

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
