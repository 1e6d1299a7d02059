// The settings a player can switch change the picture: each pair of frames is rendered from the
// real play scenes (or, for the flare, a small yard) and compared. With HAULROAD_SETTINGS_SHOTS
// set to a folder, the frames are also written there as PNG (the README's pictures).
#include "app/Game.h"
#include "app/Options.h"
#include "engine/core/World.h"
#include "engine/geometry/MeshData.h"
#include "engine/physics/BoxCollider.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageFile.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "game/effects/SimpleFlare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr int kWidth = 640, kHeight = 360;

struct Frame {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;

    double mean(int channel) const {
        double sum = 0;
        for (size_t i = size_t(channel); i < rgba.size(); i += 4) sum += rgba[i];
        return sum / double(width * height);
    }
    double brightness() const { return (mean(0) + mean(1) + mean(2)) / 3; }
    // How much neighbouring pixels differ: fine detail and sharp edges.
    double detail() const {
        double sum = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 1; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    sum += std::abs(int(at(x, y, c)) - int(at(x - 1, y, c)));
        return sum / double(width * height);
    }
    uint8_t at(int x, int y, int c) const { return rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(c)]; }
};

// Mean absolute difference per channel, 0..255.
double difference(const Frame& a, const Frame& b) {
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        if (i % 4 != 3) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return sum / double(a.width * a.height * 3);
}

void keep(const Frame& frame, const std::string& name) {
    const char* folder = std::getenv("HAULROAD_SETTINGS_SHOTS");
    if (!folder) return;
    std::filesystem::create_directories(folder);
    writePng(std::string(folder) + "/" + name + ".png", frame.width, frame.height, frame.rgba);
}

std::string prefsFile(const std::string& name) {
    const auto path = std::filesystem::temp_directory_path() / ("haulroad-settings-shot-" + name + ".sqlite");
    std::filesystem::remove(path);
    return path.string();
}

// A play scene as the game runs it offscreen, with these keys in the store.
Frame playScene(const std::string& scene, const std::map<std::string, int>& keys, const std::string& name, int frames = 40) {
    app::Options options;
    options.screenshot = "unused.png"; // offscreen rendering
    options.prefsPath = prefsFile(name);
    options.seed = 7;
    {
        auto store = std::make_unique<World>(WorldOptions{HAULROAD_CONTENT_DIR, options.prefsPath});
        PreferenceStore& prefs = store->prefs();
        for (const auto& [key, value] : std::map<std::string, int>{{"FirstRun", 3}, {"Level0", 3}, {"Truck0", 3}, {"Loaded", 3}, {"Levels", 1}})
            prefs.setInt(key, value);
        prefs.setFloat("ViewDistance", 430);
        for (const auto& [key, value] : keys) prefs.setInt(key, value);
        prefs.commit();
    }
    auto world = app::makeWorld(options);
    world->setResolution(kWidth, kHeight, false);
    EXPECT_TRUE(world->loadSceneNow(scene));
    world->runFrames(frames);
    Frame frame;
    EXPECT_TRUE(world->system<RenderSystem>()->readFrame(frame.rgba, frame.width, frame.height));
    keep(frame, name);
    return frame;
}

const std::map<std::string, int> kPlain{{"Quality", 3}, {"Bloom", 0}, {"Fog", 0}, {"ColorGrading", 0}, {"ShowFPS", 0}};

std::map<std::string, int> with(std::map<std::string, int> keys, const std::string& key, int value) {
    keys[key] = value;
    return keys;
}

TEST(SettingsScreenshots, EachSwitchChangesThePlayScene) {
    struct Case {
        const char* name;
        const char* scene;
        const char* key;
        int off, on;
    };
    const Case cases[] = {
        {"bloom", "truckgame 1", "Bloom", 0, 3},
        {"fog", "MainLevel", "Fog", 0, 3},
        {"grading", "truckgame 1", "ColorGrading", 0, 3},
        {"quality", "truckgame 1", "Quality", 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Frame off = playScene(c.scene, with(kPlain, c.key, c.off), std::string(c.name) + "_off");
        const Frame on = playScene(c.scene, with(kPlain, c.key, c.on), std::string(c.name) + "_on");
        ASSERT_GT(off.width, 0);
        ASSERT_EQ(on.width, off.width);
        EXPECT_GT(difference(off, on), 1.0) << "the pictures must visibly differ";
        const std::string name = c.name;
        if (name == "bloom") EXPECT_GT(on.brightness(), off.brightness()) << "bright parts glow";
        if (name == "grading") EXPECT_GT(on.mean(0) - on.mean(2), off.mean(0) - off.mean(2)) << "warmer";
        if (name == "quality") EXPECT_GT(on.detail(), off.detail() * 1.05) << "sharper at 5 than at half scale";
    }
}

// A lamp's flare at night, 30 m ahead, with a thin post right in front of its centre: the post
// hides only a sliver of the glow, but once the line test finds it the whole flare goes.
Frame flareYard(bool postBlocksTheLine) {
    app::Options options;
    options.screenshot = "unused.png";
    options.prefsPath = prefsFile("flare");
    auto world = app::makeWorld(options);
    world->setResolution(kWidth, kHeight, false);
    GameObject& eye = world->createObject("Main Camera");
    eye.tag = "MainCamera";
    eye.transform().setPosition({0, 2, 0});
    auto& camera = eye.addComponent<Camera>();
    camera.clearFlags = ClearFlags::SolidColor;
    camera.backgroundColor = {0.02f, 0.02f, 0.05f, 1};
    GameObject* flare = world->instantiate("lamp_flare", {0, 2, 30}, Quat{1, 0, 0, 0});
    if (!flare) throw std::runtime_error("no lamp_flare template");
    flare->transform().setLocalScale({3, 3, 3}); // a big glow, so the post hides only a sliver of it
    GameObject& post = world->createObject("Post");
    post.transform().setPosition({postBlocksTheLine ? 0.0f : 4.0f, 2, 20});
    post.transform().setLocalScale({0.1f, 3, 0.1f});
    auto& postMesh = post.addComponent<MeshRenderer>();
    postMesh.mesh = world->assets().get<MeshData>("cube");
    postMesh.setSharedMaterial(std::make_shared<Material>(ShaderKind::Unlit, Color{0.1f, 0.1f, 0.1f, 1}));
    post.addComponent<BoxCollider>().size = {1, 1, 1};
    world->runFrames(40); // several tests of the line
    Frame frame;
    EXPECT_TRUE(world->system<RenderSystem>()->readFrame(frame.rgba, frame.width, frame.height));
    keep(frame, postBlocksTheLine ? "flare_occluded" : "flare_visible");
    return frame;
}

TEST(SettingsScreenshots, AFlareBehindAnObstacleGoesOut) {
    const Frame visible = flareYard(false);
    const Frame occluded = flareYard(true);
    EXPECT_GT(visible.brightness(), occluded.brightness() + 0.5) << "the glow is gone when the line is blocked";
    EXPECT_GT(difference(visible, occluded), 0.5);
}

} // namespace
