/*
 * Tests which objects the cameras see, and the callbacks that report it, in a world without a
 * window. The fixture places a camera and a cube; a test changes one of them, runs a frame, and
 * then reads the renderer's visibility and the probe's counters. Visibility is worked out during a
 * frame, so a change shows only after frame() has run. Further tests cover the choice of the main
 * camera and the conversion between world points and screen pixels, which need no frame.
 */
#include "engine/core/World.h"
#include "engine/geometry/MeshData.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSetup.h"
#include "engine/render/RenderSystem.h"

#include <gtest/gtest.h>

#include <functional>

using namespace engine;

namespace {

// Counts the visibility callbacks its object receives.
class VisibilityProbe : public Component {
public:
    int becameVisible = 0;
    int becameInvisible = 0;
    void onBecameVisible() override { ++becameVisible; }
    void onBecameInvisible() override { ++becameInvisible; }
};

// A headless world: a camera at the origin looking along +z and a cube ten metres ahead.
class VisibilityTest : public ::testing::Test {
protected:
    VisibilityTest() {
        EngineConfig config;
        config.headless = true;
        installRendering(world, config);
        GameObject& eye = world.createObject("Main Camera");
        camera = &eye.addComponent<Camera>();
        cube = &makeCube("Cube", Vec3(0, 0, 10));
        // Shares the cube's object, so it hears of that renderer's changes and of no other's.
        probe = &cube->gameObject().addComponent<VisibilityProbe>();
    }

    MeshRenderer& makeCube(const std::string& name, Vec3 position) {
        GameObject& object = world.createObject(name);
        object.transform().setPosition(position);
        auto& renderer = object.addComponent<MeshRenderer>();
        renderer.mesh = world.assets().get<MeshData>("cube");
        return renderer;
    }
    void turnCamera(float yawDegrees) { camera->transform().setEulerAngles({0, yawDegrees, 0}); }
    void frame() { world.runFrames(1); }

    World world;
    // These three point at components that belong to the world, so they are good only while their
    // objects exist.
    Camera* camera = nullptr;
    MeshRenderer* cube = nullptr;
    VisibilityProbe* probe = nullptr;
};

TEST_F(VisibilityTest, HeadlessHasNoContextAndNoScreenshot) {
    auto* system = world.system<RenderSystem>();
    ASSERT_NE(system, nullptr);
    EXPECT_FALSE(system->hasContext());
    EXPECT_EQ(system->window(), nullptr);
    // With no context there is no picture to save, and the call has to report that through its
    // result.
    EXPECT_FALSE(saveRenderedFrame(world, testing::TempDir() + "/never.png"));
}

TEST_F(VisibilityTest, CallbacksFollowTheCameraTurningAwayAndBack) {
    frame();
    EXPECT_TRUE(cube->isVisible());
    EXPECT_EQ(probe->becameVisible, 1);
    frame();
    EXPECT_EQ(probe->becameVisible, 1) << "only a change is reported";

    turnCamera(180);
    frame();
    EXPECT_FALSE(cube->isVisible());
    EXPECT_EQ(probe->becameInvisible, 1);

    turnCamera(90); // looking along +x: the cube is off to the left, outside a 60 degree view
    frame();
    // Turning from one direction that misses the cube to another is no change, so neither counter
    // may move.
    EXPECT_EQ(probe->becameVisible, 1);

    turnCamera(20); // still within half the horizontal field of view
    frame();
    EXPECT_TRUE(cube->isVisible());
    EXPECT_EQ(probe->becameVisible, 2);
    EXPECT_EQ(probe->becameInvisible, 1);
}

// One way to hide a cube that was in view. The change is made through the references it is given,
// between two frames.
struct HiddenCase {
    const char* name;
    std::function<void(VisibilityTest&, Camera&, MeshRenderer&)> hide;
};

// Adds a parameter to the existing fixture, so each case starts from the same camera and cube.
class HiddenCubeTest : public VisibilityTest, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(HiddenCubeTest, IsNotSeenAndSaysSoOnce) {
    frame();
    ASSERT_EQ(probe->becameVisible, 1);
    GetParam().hide(*this, *camera, *cube);
    frame();
    // The second frame would raise the count again if hiding were reported by state instead of by
    // change.
    frame();
    EXPECT_FALSE(cube->isVisible());
    EXPECT_EQ(probe->becameInvisible, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, HiddenCubeTest,
    ::testing::Values(
        HiddenCase{"BeyondFarPlane", [](auto&, Camera& c, auto&) { c.farClipPlane = 5; }},
        HiddenCase{"BeyondItsLayerCullDistance",
                   [](auto&, Camera& c, MeshRenderer& r) {
                       r.gameObject().layer = 9;
                       // The cube spans z 9.5 to 10.5, so even its nearest face is beyond 6. The
                       // limit is looked up by the object's layer, so both must use the same
                       // number.
                       c.layerCullDistances[9] = 6;
                   }},
        HiddenCase{"LayerNotInCullingMask",
                   [](auto&, Camera& c, MeshRenderer& r) {
                       r.gameObject().layer = 4;
                       // Clears bit 4 alone; all other layers stay in the mask.
                       c.cullingMask = ~(1 << 4);
                   }},
        HiddenCase{"CameraDisabled", [](auto&, Camera& c, auto&) { c.setEnabled(false); }},
        HiddenCase{"RendererDisabled", [](auto&, auto&, MeshRenderer& r) { r.setEnabled(false); }},
        HiddenCase{"MovedBehindTheCamera", [](auto&, auto&, MeshRenderer& r) { r.transform().setPosition({0, 0, -10}); }},
        HiddenCase{"OutsideANarrowAspect",
                   [](auto&, Camera& c, MeshRenderer& r) {
                       r.transform().setPosition({6, 0, 10});
                       // Taking the 60 degrees as the vertical angle, half the width at z = 10 is
                       // 10 x tan(30) x 0.5 = 2.9, while the cube starts at x = 5.5.
                       c.aspect = 0.5f;
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VisibilityTest, OtherLayerDistancesAndTheFarPlaneStillApply) {
    cube->gameObject().layer = 3;
    camera->layerCullDistances[9] = 1; // another layer's limit changes nothing here
    frame();
    EXPECT_TRUE(cube->isVisible());
    camera->layerCullDistances[3] = 50; // a limit beyond the far plane does not extend it
    // Short of the cube's nearest face at 9.5, while the layer's own limit of 50 would let it
    // through. The smaller of the two decides.
    camera->farClipPlane = 8;
    frame();
    EXPECT_FALSE(cube->isVisible());
}

TEST_F(VisibilityTest, SeenByAnyEnabledCameraCounts) {
    GameObject& second = world.createObject("Rear Camera");
    second.transform().setPosition({0, 0, 20});
    // Looks back along -z from z = 20, so the cube is ten metres ahead of this camera too.
    second.transform().setEulerAngles({0, 180, 0});
    Camera& rear = second.addComponent<Camera>();
    frame();
    turnCamera(180);
    frame();
    EXPECT_TRUE(cube->isVisible()) << "the rear camera still looks at it";
    EXPECT_EQ(probe->becameInvisible, 0);
    // Takes the whole object out, not just the component; its camera must stop counting all the
    // same.
    rear.gameObject().setActive(false);
    frame();
    EXPECT_EQ(probe->becameInvisible, 1);
}

TEST_F(VisibilityTest, ReEnabledRendererBecomesVisibleAgain) {
    frame();
    cube->setEnabled(false);
    // No frame runs between the two calls, yet both the loss and the return have to reach the
    // probe.
    cube->setEnabled(true);
    frame();
    // Switched off while seen: it went away and came back within one frame.
    EXPECT_EQ(probe->becameInvisible, 1);
    EXPECT_EQ(probe->becameVisible, 2);
    EXPECT_TRUE(cube->isVisible());
}

TEST_F(VisibilityTest, MainCameraIsTaggedFirstThenNamedAndMustBeEnabled) {
    // Nothing carries the tag yet, so the object named "Main Camera" is found.
    EXPECT_EQ(Camera::main(world), camera);
    GameObject& tagged = world.createObject("Chase Rig");
    tagged.tag = "MainCamera";
    Camera& chase = tagged.addComponent<Camera>();
    EXPECT_EQ(Camera::main(world), &chase);
    // A disabled camera loses its claim even with the tag, and the search falls back to the name.
    chase.setEnabled(false);
    EXPECT_EQ(Camera::main(world), camera);
    camera->gameObject().setActive(false);
    EXPECT_EQ(Camera::main(world), nullptr);
}

TEST_F(VisibilityTest, ScreenPointsFollowTheLeftHandedView) {
    // Sets the pixel range: the middle of the view lands at (400 / 2, 200 / 2) = (200, 100).
    world.screen().width = 400;
    world.screen().height = 200;
    Vec3 right = camera->worldToScreenPoint({2, 0, 10});
    Vec3 above = camera->worldToScreenPoint({0, 2, 10});
    Vec3 centre = camera->worldToScreenPoint({0, 0, 10});
    EXPECT_NEAR(centre.x, 200, 1e-3);
    EXPECT_NEAR(centre.y, 100, 1e-3);
    EXPECT_NEAR(centre.z, 10, 1e-4) << "z is the distance in front";
    EXPECT_GT(right.x, 200) << "+x is on the right";
    EXPECT_GT(above.y, 100) << "+y is up, pixels from the bottom";

    ViewRay ray = camera->screenPointToRay({right.x, right.y});
    // Follows the ray to the plane z = 10. Subtracting the origin's z keeps this right wherever
    // along the line the ray starts. Only the pixel of the first point goes in, so the way back
    // must give x = 2 and y = 0.
    Vec3 hit = ray.origin + ray.direction * ((10 - ray.origin.z) / ray.direction.z);
    EXPECT_NEAR(hit.x, 2, 1e-3);
    EXPECT_NEAR(hit.y, 0, 1e-3);
}

} // namespace
