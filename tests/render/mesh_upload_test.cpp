#include "engine/core/World.h"
#include "engine/geometry/MeshData.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshInstances.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSetup.h"
#include "engine/render/RenderSystem.h"
#include "render/OffscreenFrame.h"
#include "support/TempContent.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <cmath>

using namespace engine;

namespace {

using Rgb = std::array<int, 3>;

// Unlit shapes under a uniform sky, offscreen at 320 x 180, seen from 5 m behind the origin.
class MeshUpload : public ::testing::Test {
protected:
    static constexpr int width = 320, height = 180;

    MeshUpload() {
        system = &rendertest::installOffscreen(world, width, height);
        GameObject& eye = world.createObject("Main Camera");
        eye.transform().setPosition({0, 1, -5});
        camera = &eye.addComponent<Camera>();
    }
    void SetUp() override { ASSERT_TRUE(system->hasContext()) << "needs a display: run under xvfb-run"; }

    void show(std::shared_ptr<MeshData> mesh, Vec3 position, Vec3 scale, Color color) {
        GameObject& object = world.createObject("Shape");
        object.transform().setPosition(position);
        object.transform().setLocalScale(scale);
        auto& renderer = object.addComponent<MeshRenderer>();
        renderer.mesh = std::move(mesh);
        renderer.setSharedMaterial(std::make_shared<Material>(ShaderKind::Unlit, color));
    }
    static std::shared_ptr<MeshData> drawOnly(std::shared_ptr<MeshData> mesh) {
        mesh->cpuCopy = CpuCopy::ReleasedAfterUpload;
        return mesh;
    }
    std::vector<uint8_t> draw() {
        world.runFrames(1);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(system->readFrame(rgba, w, h));
        return rgba;
    }
    Rgb atWorld(const std::vector<uint8_t>& rgba, Vec3 point) const {
        const Vec3 screen = camera->worldToScreenPoint(point);
        const int x = int(screen.x), yFromTop = height - 1 - int(screen.y);
        const uint8_t* p = &rgba[(size_t(yFromTop) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }

    World world;
    RenderSystem* system = nullptr;
    Camera* camera = nullptr;
};

void expectColour(Rgb got, Rgb want, const char* where) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 3) << where << ", channel " << i;
}

// The ground has more corners than 16-bit indices reach, the cube few: both index sizes draw.
TEST_F(MeshUpload, DrawOnlyMeshesLetTheirArraysGoAndDrawTheSameAfterwards) {
    auto ground = drawOnly(makePlane(300));
    auto cube = drawOnly(makeCube());
    auto kept = world.assets().get<MeshData>("cube");
    ASSERT_GT(ground->positions.size(), 65536u);
    const size_t groundTriangles = ground->triangleCount(), cubeTriangles = cube->triangleCount();
    const Vec3 cubeMin = cube->boundsMin(), cubeMax = cube->boundsMax();
    show(ground, {0, 0, 0}, {10, 1, 10}, Color::green());
    show(cube, {0, 1, 0}, {1, 1, 1}, Color::red());
    show(kept, {1.6f, 1, 0}, {1, 1, 1}, Color::blue());

    const auto first = draw();
    expectColour(atWorld(first, {0, 0, -2}), {0, 255, 0}, "the ground");
    expectColour(atWorld(first, {0, 1, -0.5f}), {255, 0, 0}, "the released cube");
    expectColour(atWorld(first, {1.6f, 1, -0.5f}), {0, 0, 255}, "the kept cube");
    EXPECT_EQ(ground->positions.capacity(), 0u);
    EXPECT_EQ(cube->indices.capacity(), 0u);
    EXPECT_FALSE(cube->holdsCpuCopy());
    EXPECT_EQ(ground->triangleCount(), groundTriangles);
    EXPECT_EQ(cube->triangleCount(), cubeTriangles);
    EXPECT_EQ(cube->boundsMin(), cubeMin);
    EXPECT_EQ(cube->boundsMax(), cubeMax);
    EXPECT_EQ(kept->positions.size(), 24u) << "a kept mesh keeps its arrays";

    const int triangles = system->lastFrame().sceneTriangles;
    EXPECT_EQ(draw(), first) << "drawn from the GPU copy alone";
    EXPECT_EQ(system->lastFrame().sceneTriangles, triangles);
}

// A piece out of view uploads when it joins, not when first seen, so its arrays do not stay for
// as long as it is not looked at; turned to, it draws from that copy.
TEST_F(MeshUpload, PiecesOutOfViewLetTheirArraysGoOnJoiningAndDrawWhenSeen) {
    auto behind = drawOnly(makeCube());
    auto shape = drawOnly(makeCube());
    show(behind, {-1, 1, -12}, {1, 1, 1}, Color::red());
    GameObject& wood = world.createObject("Wood");
    auto& instances = wood.addComponent<MeshInstances>();
    instances.material = std::make_shared<Material>(ShaderKind::Unlit, Color::blue());
    instances.add(shape, {glm::translate(Mat4(1), Vec3(1, 1, -12))});

    draw();
    EXPECT_FALSE(behind->holdsCpuCopy()) << "a mesh renderer behind the camera";
    EXPECT_FALSE(shape->holdsCpuCopy()) << "instances behind the camera";

    camera->transform().setEulerAngles({0, 180, 0});
    const auto turned = draw();
    expectColour(atWorld(turned, {-1, 1, -11.5f}), {255, 0, 0}, "the mesh renderer's cube");
    expectColour(atWorld(turned, {1, 1, -11.5f}), {0, 0, 255}, "the instanced cube");
}

// A scene's own meshes leave the GPU when the next scene loads, not a sweep some frames later,
// so the two scenes' meshes are never held together.
TEST(MeshUploadAcrossScenes, TheLastScenesMeshesLeaveTheGpuWhenTheNextLoads) {
    testsupport::TempContent content({"Next"});
    content.scene("Next", R"({"objects": []})");
    content.linkShipped("shaders");
    WorldOptions options;
    options.contentDir = content.dir();
    World world(options);
    RenderSystem& system = rendertest::installOffscreen(world, 320, 180);
    ASSERT_TRUE(system.hasContext()) << "needs a display: run under xvfb-run";
    world.createObject("Main Camera").addComponent<Camera>();
    world.runFrames(1);
    const int before = system.lastFrame().gpuMeshes;
    for (int i = 0; i < 3; ++i) {
        auto& shape = world.createObject("Shape").addComponent<MeshRenderer>();
        shape.mesh = makeCube();
    }
    world.runFrames(1);
    ASSERT_EQ(system.lastFrame().gpuMeshes, before + 3);
    std::vector<uint8_t> shown, shownAtTheSwitch;
    int w = 0, h = 0;
    ASSERT_TRUE(system.readFrame(shown, w, h));

    // Loaded at the end of a frame: that frame is still the one shown (and read back), whatever
    // the switch does to let the driver's queued work go.
    ASSERT_TRUE(world.loadScene("Next"));
    world.runFrames(1);
    ASSERT_TRUE(system.readFrame(shownAtTheSwitch, w, h));
    EXPECT_TRUE(shownAtTheSwitch == shown) << "the frame drawn before the switch is kept";
    world.runFrames(1);
    EXPECT_EQ(system.lastFrame().gpuMeshes, before);
}

// Refilled after its release and moved on a revision, a mesh is uploaded again.
TEST_F(MeshUpload, AMeshRefilledAfterItsReleaseIsDrawnAnew) {
    auto mesh = drawOnly(makeCube());
    show(mesh, {0, 1, 0}, {1, 1, 1}, Color::red());
    const auto cube = draw();
    expectColour(atWorld(cube, {0, 1.4f, -0.5f}), {255, 0, 0}, "the cube");
    ASSERT_FALSE(mesh->holdsCpuCopy());

    // A quad two metres to the right of where the cube stood.
    auto flat = makeQuad();
    mesh->positions.clear();
    for (const Vec3& p : flat->positions) mesh->positions.push_back(p + Vec3(2, 0, 0));
    mesh->normals = flat->normals;
    mesh->uvs = flat->uvs;
    mesh->indices = flat->indices;
    ++mesh->revision;
    EXPECT_TRUE(mesh->holdsCpuCopy());
    EXPECT_EQ(mesh->triangleCount(), 2u);
    const auto quad = draw();
    expectColour(atWorld(quad, {2, 1, 0}), {255, 0, 0}, "the quad");
    expectColour(atWorld(quad, {0, 1, -0.5f}), {51, 102, 230}, "sky where the cube was");
    EXPECT_EQ(mesh->positions.capacity(), 0u) << "let go again after the new upload";
}

} // namespace
