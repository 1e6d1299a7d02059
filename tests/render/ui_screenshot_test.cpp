#include "engine/EngineSetup.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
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
    config.headless = false;
    config.offscreen = true;
    installEngineSystems(world, config);
    auto* renderer = world.system<RenderSystem>();
    ASSERT_TRUE(renderer && renderer->hasContext());
    ASSERT_TRUE(world.system<UiSystem>()->surface());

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
    std::filesystem::remove(path);
    ASSERT_EQ(width, 1280);
    ASSERT_EQ(height, 720);
    // Rows run from the top: the panel's bottom-left (100, 100) is row 620.
    auto at = [&](int x, int yFromBottom) {
        const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - yFromBottom) * width + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    for (auto [x, y] : {std::pair{110, 110}, std::pair{300, 200}, std::pair{490, 290}}) {
        auto p = at(x, y);
        EXPECT_NEAR(p[0], 230, 3);
        EXPECT_NEAR(p[1], 115, 3);
        EXPECT_NEAR(p[2], 26, 3);
    }
    EXPECT_NE(at(700, 400), at(300, 200)); // outside the panel
}

} // namespace
