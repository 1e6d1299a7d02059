/*
 * Runs the full set of engine systems with an offscreen renderer and checks the UI and the 3D
 * image in the same frame. One test goes through a saved image file, the other reads frames
 * straight from RenderSystem. Both build their canvas from JSON after the systems are installed,
 * run frames, then compare pixels with colours worked out from the inputs. Rows in both kinds of
 * image run from the top, while canvas positions count from the bottom.
 */
#include "engine/EngineSetup.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshData.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ImageFile.h"
#include "engine/render/RenderSetup.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace engine;

namespace {

// The whole engine offscreen: the UI panel is drawn over the renderer's frame and shows in its
// screenshot.
TEST(UiScreenshot, PanelOfKnownColourAppearsInTheRenderedFrame) {
    World world;
    registerEngineComponents(world.registry());
    EngineConfig config;
    // Both flags matter: the test needs a real GL context, which the assertions below confirm, but
    // no visible window.
    config.headless = false;
    config.offscreen = true;
    installEngineSystems(world, config);
    auto* renderer = world.system<RenderSystem>();
    ASSERT_TRUE(renderer && renderer->hasContext());
    ASSERT_TRUE(world.system<UiSystem>()->surface());

    // The frame is 1280 by 720, the canvas's reference size, so units equal pixels: the panel
    // spans x 100 to 500 and y 100 to 300 from the bottom.
    auto report = instantiateData(world, nlohmann::json::parse(R"({"objects": [{"name": "Canvas",
      "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel", "components": [{"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0],
            "pivot": [0, 0], "anchoredPosition": [100, 100], "sizeDelta": [400, 200]}},
         {"type": "Image", "fields": {"color": [0.9, 0.45, 0.1, 1]}}]}]}]})"),
                                  "shot.json", nullptr, nullptr);
    ASSERT_TRUE(report.problems.empty());
    world.runFrames(2);

    const std::string path = (std::filesystem::temp_directory_path() / "haulroad-ui-shot.png").string();
    ASSERT_TRUE(saveRenderedFrame(world, path));
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(readImage(path, width, height, rgba));
    // Deleted as soon as it is decoded, so a failed size check below leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_EQ(width, 1280);
    ASSERT_EQ(height, 720);
    // Rows run from the top: the panel's bottom-left (100, 100) is row 620.
    auto at = [&](int x, int yFromBottom) {
        // Four bytes per pixel, rows flipped: (110, 110) is row 720 - 1 - 110 = 609, so its bytes
        // start at (609 * 1280 + 110) * 4 = 3118520.
        const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - yFromBottom) * width + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // The centre and two opposite corners, each 10 pixels inside the edge, so a shifted or wrongly
    // scaled panel misses at least one.
    for (auto [x, y] : {std::pair{110, 110}, std::pair{300, 200}, std::pair{490, 290}}) {
        auto p = at(x, y);
        EXPECT_NEAR(p[0], 230, 3);
        EXPECT_NEAR(p[1], 115, 3);
        EXPECT_NEAR(p[2], 26, 3);
    }
    // No camera was created, so the background's exact colour is left open; it just has to differ
    // from the panel.
    EXPECT_NE(at(700, 400), at(300, 200)); // outside the panel
}

// Nothing restores GL state after the UI pass: the 3D passes set their own. The next frame's 3D
// image (opaque and see-through shapes, the part the panel leaves free) comes out as the first.
TEST(UiScreenshot, TheSceneUnderTheUiDrawsTheSameFrameAfterFrame) {
    World world;
    registerEngineComponents(world.registry());
    EngineConfig config;
    config.headless = false;
    config.offscreen = true;
    // Set before the systems are installed, so the renderer starts at this size; the width is
    // asserted once frames are read.
    world.screen().width = 320;
    world.screen().height = 180;
    installEngineSystems(world, config);
    auto* renderer = world.system<RenderSystem>();
    ASSERT_TRUE(renderer && renderer->hasContext());

    GameObject& eye = world.createObject("Main Camera");
    eye.transform().setPosition({0, 0, -5});
    auto& camera = eye.addComponent<Camera>();
    camera.clearFlags = ClearFlags::SolidColor;
    camera.backgroundColor = Color::black();
    // Each shape gets a material of its own, so one's blend mode cannot affect the other. Unlit
    // shading lets the given colour reach the frame without any light in the scene.
    auto shape = [&](Vec3 position, float size, Color colour, BlendMode blend) {
        GameObject& object = world.createObject("Shape");
        object.transform().setPosition(position);
        object.transform().setLocalScale(Vec3(size));
        auto& mesh = object.addComponent<MeshRenderer>();
        mesh.mesh = world.assets().get<MeshData>("cube");
        auto material = std::make_shared<Material>(ShaderKind::Unlit, colour);
        material->blend = blend;
        mesh.setSharedMaterial(material);
    };
    shape({0, 0, 0}, 1, {0.2f, 0.8f, 0.3f, 1}, BlendMode::Opaque);
    shape({0, 0, 3}, 4, {1, 1, 1, 0.5f}, BlendMode::Transparent); // behind the cube, wider

    // A quarter of the width is 80 pixels, which leaves the cube and the glass beside it
    // uncovered.
    auto report = instantiateData(world, nlohmann::json::parse(R"({"objects": [{"name": "Canvas",
      "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel", "components": [{"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0.25, 1],
            "sizeDelta": [0, 0]}}, {"type": "Image", "fields": {"color": [1, 0, 0, 0.5]}}]}]}]})"),
                                  "panel.json", nullptr, nullptr);
    ASSERT_TRUE(report.problems.empty());

    std::vector<std::vector<uint8_t>> frames(3);
    // The first frame is drawn before any UI pass has run; the second and third start from the GL
    // state that a UI pass left.
    for (auto& frame : frames) {
        world.runFrames(1);
        int width = 0, height = 0;
        ASSERT_TRUE(renderer->readFrame(frame, width, height));
        ASSERT_EQ(width, 320);
    }
    auto at = [&](const std::vector<uint8_t>& rgba, int x, int yFromTop) {
        // The row length 320 is fixed here and holds because the loop above asserted it for each
        // frame.
        const uint8_t* p = &rgba[(static_cast<size_t>(yFromTop) * 320 + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // Checked against known colours first, since three equally blank frames would pass the
    // comparison below. The glass is white at alpha 0.5 over black, so 127.5 in each channel; the
    // cube's 0.3 blue is 76.5.
    const auto cube = at(frames[0], 160, 90), glass = at(frames[0], 160 + 35, 90), panel = at(frames[0], 20, 90);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(cube[i], (std::array{51, 204, 77})[i], 3) << "the cube hides the glass behind it";
        EXPECT_NEAR(glass[i], 128, 3) << "the glass beside the cube, over black";
        EXPECT_NEAR(panel[i], (std::array{128, 0, 0})[i], 3) << "the panel over black";
    }
    // Exact, byte for byte over the whole image, so even a one-level drift in a single pixel
    // fails.
    EXPECT_TRUE(frames[1] == frames[0]);
    EXPECT_TRUE(frames[2] == frames[0]);
}

} // namespace
