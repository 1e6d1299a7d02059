// What the offline advert SDK and game services put over the game, rendered from the real main
// menu: each screen covers the menu. With HAULROAD_SERVICES_SHOTS set to a folder the frames are
// also written there as PNG, to be looked at.
#include "app/Game.h"
#include "app/Options.h"
#include "engine/core/World.h"
#include "engine/render/ImageFile.h"
#include "engine/render/RenderSystem.h"
#include "game/ads/AdManager1.h"
#include "game/services/LeaderboardManager.h"
#include "platform/ads/AdvertLayers.h"
#include "platform/services/LocalGameServices.h"
#include "platform/services/PlatformOverlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

// Four bytes per pixel, with alpha last; the size stays 0 until grab fills it.
struct Frame {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
};

// Mean absolute difference per colour channel, 0..255, with alpha skipped. For single pixels (10,
// 20, 30) and (13, 20, 36) it is (3 + 0 + 6) / 3 = 3. Both frames must have the same, non-zero
// size, because b is indexed by a's length and the sum is divided by a's area.
double difference(const Frame& a, const Frame& b) {
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        if (i % 4 != 3) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return sum / double(a.width * a.height * 3);
}

// A failed read is reported but does not stop the test, so the caller can get an empty frame.
Frame grab(World& world, const std::string& name) {
    Frame frame;
    EXPECT_TRUE(world.system<RenderSystem>()->readFrame(frame.rgba, frame.width, frame.height));
    if (const char* folder = std::getenv("HAULROAD_SERVICES_SHOTS")) {
        std::filesystem::create_directories(folder);
        writePng(std::string(folder) + "/" + name + ".png", frame.width, frame.height, frame.rgba);
    }
    return frame;
}

// Returns the first layer in the overlay's list that is a Layer, or null if there is none. The
// overlay keeps ownership.
template <class Layer>
Layer* topLayer(World& world) {
    for (auto& layer : platform::PlatformOverlay::of(world).layers())
        if (auto* l = dynamic_cast<Layer*>(layer.get())) return l;
    return nullptr;
}

TEST(ServicesScreenshots, AdvertsAndServiceScreensCoverTheMenu) {
    // Cleared first, because a run that ended at a fatal assertion leaves its preferences behind.
    const auto dir = std::filesystem::temp_directory_path() / "haulroad-services-shots";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The JSON object stays open here: the loop appends achievement1 to achievement15 with ids a1
    // to a15, and the closing brace is added on writing.
    std::string deployment = R"({"bannerAdId": "b", "interstitialAdId": "i", "rewardVideoAdId": "v", "leaderboardId": "board",
                                 "advertLoadSeconds": 0.2)";
    for (int i = 1; i <= 15; ++i) deployment += ", \"achievement" + std::to_string(i) + "\": \"a" + std::to_string(i) + "\"";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // makeWorld is given its path.
    std::ofstream((dir / "deployment.json").string()) << deployment + "}";

    // Static, so it outlives a world; it is reset before this one is made and again after it is
    // gone.
    game::LeaderboardManager::once = false;
    app::Options options;
    options.screenshot = "unused.png"; // offscreen rendering
    options.prefsPath = (dir / "prefs.sqlite").string();
    options.deploymentPath = (dir / "deployment.json").string();
    options.seed = 7;
    auto world = app::makeWorld(options);
    world->setResolution(1280, 720, false);
    ASSERT_TRUE(world->loadSceneNow("MainMenu"));
    world->runFrames(40); // adverts loaded, banner up, signed in
    world->runFrames(200); // the sign-in notice gone
    const Frame menu = grab(*world, "menu_with_banner");
    ASSERT_GT(menu.width, 0);
    game::AdManager1* adverts = game::AdManager1::instance.get();
    ASSERT_NE(adverts, nullptr);

    adverts->showInterstitial();
    world->runFrames(150); // the close button shows after 2 s
    const Frame advert = grab(*world, "fullscreen_advert");
    // An average of 20 needs a large change: a quarter of the pixels would have to differ by 80 in
    // each channel.
    EXPECT_GT(difference(menu, advert), 20.0);
    ASSERT_NE(topLayer<platform::FullScreenAdvertLayer>(*world), nullptr);
    topLayer<platform::FullScreenAdvertLayer>(*world)->close();
    world->runFrames(2);

    adverts->showRewardVideo();
    world->runFrames(240);
    const Frame video = grab(*world, "rewarded_video");
    EXPECT_GT(difference(menu, video), 20.0);
    world->runFrames(400);
    // Checked while the advert has not yet been closed: the text has to come from the video
    // playing on, not from close().
    EXPECT_EQ(adverts->showRewardedVideoText, "Rewarded Video Reward: 50 coins");
    const Frame rewarded = grab(*world, "rewarded_video_played");
    topLayer<platform::FullScreenAdvertLayer>(*world)->close();
    world->runFrames(2);

    // The cast to a reference throws std::bad_cast if another implementation is installed.
    auto& services = dynamic_cast<platform::LocalGameServices&>(*world->service<platform::GameServices>());
    // Posted out of order, under the leaderboardId from the deployment file. By size, the player's
    // 5038 comes third, after 9007 and 7012.
    for (auto [player, score] : {std::pair{"Ana", 4051}, {"Bo", 2030}, {"Cy", 9007}, {"Dee", 1042}, {"Eli", 7012}})
        services.file().post("board", player, score);
    services.file().post("board", services.player(), 5038);
    services.showLeaderboardUI();
    world->runFrames(2);
    const Frame board = grab(*world, "leaderboard");
    EXPECT_GT(difference(menu, board), 20.0);

    // These are the id values from the deployment file, not its achievement1 style keys.
    for (const char* id : {"a1", "a4", "a9"}) services.file().unlock(id);
    services.showAchievementsUI();
    world->runFrames(2);
    const Frame achievements = grab(*world, "achievements");
    EXPECT_GT(difference(menu, achievements), 20.0);
    // The leaderboard differs from the menu as well, so only this comparison shows that the
    // achievements screen replaced or covered it.
    EXPECT_GT(difference(board, achievements), 2.0);

    // The world goes first, since its preferences file lies in the folder removed below.
    world.reset();
    game::LeaderboardManager::once = false;
    std::filesystem::remove_all(dir);
}

} // namespace
