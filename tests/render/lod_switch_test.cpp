#include "engine/core/World.h"
#include "engine/geometry/MeshData.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSetup.h"
#include "engine/render/RenderSystem.h"
#include "render/OffscreenFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace engine;

namespace {

// A lit ball under a uniform sky, drawn offscreen at the distance where the renderer swaps in a
// coarser level of the sphere. The frame with the swap is compared with the frame of the full
// mesh at the same spot: the swap must not show.
class LodSwitch : public ::testing::Test {
protected:
    static constexpr int width = 640, height = 360;

    LodSwitch() {
        system = &rendertest::installOffscreen(world, width, height);
        world.setQualityLevel(3); // full resolution, no multisampling: every pixel's coverage shows
        world.createObject("Main Camera").addComponent<Camera>();
        GameObject& sunObject = world.createObject("Sun");
        sunObject.transform().setEulerAngles({40, 30, 0});
        sunObject.addComponent<Light>().type = LightType::Directional;
        GameObject& ball = world.createObject("Ball");
        renderer = &ball.addComponent<MeshRenderer>();
        renderer->setSharedMaterial(std::make_shared<Material>(ShaderKind::Lit, Color{0.9f, 0.6f, 0.2f, 1}));
        sphere = world.assets().get<MeshData>("sphere");
    }
    void SetUp() override { ASSERT_TRUE(system->hasContext()) << "needs a display: run under xvfb-run"; }

    // Where `level` of the sphere takes over, at `scale`: the nearest point of the ball's box this
    // far from the camera (60 degrees over `height` pixels).
    float switchDistance(int level, float scale) const {
        const float pixelAngle = 2 * std::tan(glm::radians(30.0f)) / height;
        return scale * sphere->levels[level].error / (DrawList::detailTolerance * pixelAngle);
    }
    void place(float distance, float scale) {
        renderer->transform().setLocalScale(Vec3(scale));
        renderer->transform().setPosition({0, 0, distance + 0.5f * scale});
    }
    std::vector<uint8_t> draw(std::shared_ptr<MeshData> mesh) {
        renderer->mesh = std::move(mesh);
        world.runFrames(1);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(system->readFrame(rgba, w, h));
        return rgba;
    }
    // Pixels whose colour moved by more than a sixth of the range in some channel.
    static int changedPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int changed = 0;
        for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(a[i + c]) - int(b[i + c])) > 40) {
                    ++changed;
                    break;
                }
        return changed;
    }
    static size_t triangles(const MeshData& mesh) { return mesh.indices.size() / 3; }
    std::shared_ptr<MeshData> fullOnly() const {
        auto copy = std::make_shared<MeshData>(*sphere);
        copy->levels.clear();
        return copy;
    }

    World world;
    RenderSystem* system = nullptr;
    MeshRenderer* renderer = nullptr;
    std::shared_ptr<MeshData> sphere;
};

TEST_F(LodSwitch, EachCoarserLevelTakesOverUnseen) {
    for (int level = 0; level < int(sphere->levels.size()); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        place(switchDistance(level, 1) * 1.02f, 1);
        const auto switched = draw(sphere);
        ASSERT_EQ(system->lastFrame().sceneTriangles, int(triangles(*sphere->levels[level].mesh))) << "not the level chosen";
        const auto full = draw(fullOnly());
        // The ball is small at the switch; at most a few of its edge pixels may turn.
        EXPECT_LE(changedPixels(switched, full), 4);
    }
}

// The comparison sees a switch that would show: the coarsest level where the first belongs.
TEST_F(LodSwitch, ACoarseLevelTooNearWouldShow) {
    place(switchDistance(0, 1) * 1.02f, 1);
    const auto full = draw(fullOnly());
    const auto coarsest = draw(sphere->levels.back().mesh);
    EXPECT_GT(changedPixels(coarsest, full), 12);
}

} // namespace
