/*
 * Runs the game's advert components in a world of two generated scenes against offline advert
 * providers, then checks the overlay layers, the sound state and the log. The Adverts fixture
 * writes the scenes, registers the components, installs input and UI and provides the SDK; after
 * that a test loads a scene and steps frames until the load, close or video delay has passed.
 * Derived fixtures vary the manager's JSON fields or add two further networks. The manager and its
 * interstitial are reached through statics on AdManager1, so tests compare those values before and
 * after a step to see whether either was replaced.
 */
#include "engine/EngineSetup.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSetup.h"
#include "engine/ui/UiSetup.h"
#include "engine/ui/UiSystem.h"
#include "game/GameSetup.h"
#include "game/ads/AdManager1.h"
#include "game/ads/AdRequests.h"
#include "game/ads/ads_vexa.h"
#include "game/menus/LevelSelection.h"
#include "platform/ads/AdvertLayers.h"
#include "platform/ads/HouseAdvertSdk.h"
#include "platform/services/PlatformOverlay.h"
#include "support/TempContent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace engine;
using game::AdManager1;

namespace {

// Seconds. The close delay is shorter than the video, which lets a test close a video before its
// end.
constexpr float kLoad = 0.5f, kCloseDelay = 1.0f, kVideo = 3.0f;

WorldOptions inFolder(const std::string& dir) {
    WorldOptions options;
    options.contentDir = dir;
    return options;
}

// A first scene holding the advert manager, a second scene without one, the offline advert SDK
// with short delays, and a 1280 x 720 screen to tap on.
class Adverts : public ::testing::Test {
protected:
    // Declared before the world, which reads its folder; members are destroyed in reverse, so the
    // folder also outlives the world.
    testsupport::TempContent content{{"First", "Second"}};
    World world{inFolder(content.dir())};
    // Borrowed: after the constructor returns, the shared pointer given to the world's services is
    // what keeps the SDK alive.
    platform::HouseAdvertSdk* sdk = nullptr;
    Input* input = nullptr;

    // The argument is pasted unchanged into the scene file as the manager's fields, so it must be
    // a complete JSON object.
    explicit Adverts(const std::string& managerFields = R"({"bannerAdId": "b", "interstitialAdId": "i", "rewardVideoAdId": "v"})") {
        // copy_file does not create parent folders, so this has to come first. These calls throw
        // on failure, which fails the test before its body runs.
        std::filesystem::create_directories(content.dir() + "/ads");
        std::filesystem::copy_file(std::string(HAULROAD_CONTENT_DIR) + "/ads/house_adverts.json",
                                   content.dir() + "/ads/house_adverts.json");
        // The link stores its target as written, so a relative content path would be resolved from
        // the temporary folder.
        std::filesystem::create_directory_symlink(std::string(HAULROAD_CONTENT_DIR) + "/fonts", content.dir() + "/fonts");
        // Beside the manager, a full-screen image of the scene's own UI that pointers can hit.
        content.scene("First", R"({"objects": [{"name": "Ads", "components": [{"type": "AdManager1", "fields": )" +
                                   managerFields + R"(}]}, {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Backdrop", "components": [{"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1]}},
            {"type": "Image"}]}]}]})");
        content.scene("Second", R"({"objects": [{"name": "Ground"}]})");
        // Scene files name component types as strings, so both registrations are done before any
        // test loads a scene.
        registerEngineComponents(world.registry());
        game::registerGameComponents(world.registry());
        installInput(world, EngineConfig{});
        installUi(world, EngineConfig{});
        input = world.system<Input>();
        auto house = std::make_shared<platform::HouseAdvertSdk>(world, platform::AdvertBehaviour{kLoad, false, kCloseDelay, kVideo});
        sdk = house.get();
        // Provided before the first scene load, so an advert manager finds a provider in place
        // when it starts.
        world.services().provide<platform::AdvertSdk>(house);
    }

    // Dereferences without a check. Call it only after a scene holding the manager has loaded; a
    // world that has shown nothing but "Second" has a null instance.
    AdManager1& manager() { return *AdManager1::instance.get(); }
    // Turns seconds into frames at 60 a second. The added half rounds to the nearest frame, where
    // plain truncation could lose one: 0.6 s gives 36 frames and 1.1 s gives 66.
    void run(float seconds) { world.runFrames(static_cast<int>(seconds * 60 + 0.5f)); }
    void load(const std::string& scene) {
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(world.loadScene(scene));
        world.frame(1.0f / 60);
        world.frame(1.0f / 60);
    }

    template <class Layer>
    std::vector<Layer*> layers() {
        // Keeps the overlay's order. The pointers belong to the overlay, so ask again after
        // stepping frames instead of holding on to them.
        std::vector<Layer*> found;
        for (auto& layer : platform::PlatformOverlay::of(world).layers())
            if (auto* l = dynamic_cast<Layer*>(layer.get())) found.push_back(l);
        return found;
    }
    // Serves interstitials and videos alike, and gives null when nothing is open.
    platform::FullScreenAdvertLayer* fullScreen() {
        auto shown = layers<platform::FullScreenAdvertLayer>();
        return shown.empty() ? nullptr : shown.front();
    }
    // GUI coordinates are top-left; pointers bottom-left.
    void tap(Vec2 topLeft) {
        // Flips y for the 720-high screen: a GUI point at y 190 becomes a pointer at y 530.
        const Vec2 at{topLeft.x, 720 - topLeft.y};
        input->injectMouseMove(at);
        // Press and release get a frame each, so the widgets see the button go down before it
        // comes up.
        input->injectMouseButton(0, true);
        world.frame(1.0f / 60);
        input->injectMouseButton(0, false);
        world.frame(1.0f / 60);
    }
    // Taps the place where the button belongs whether or not it is showing yet, so it can also
    // check that an early tap does nothing.
    void tapClose() { tap(platform::FullScreenAdvertLayer::closeButtonRect({1280, 720}).center()); }
};

// Goes to a scene without a manager, back to the one that has it, then reloads that one. The same
// pointer and a count of one together show that the old manager stays and the copy in the reloaded
// scene goes.
TEST_F(Adverts, OneManagerSurvivesEveryLoadOfTheFirstScene) {
    load("First");
    AdManager1* first = AdManager1::instance.get();
    ASSERT_NE(first, nullptr);
    // The scene file calls this object "Ads", so the new name comes from the manager itself.
    EXPECT_EQ(first->gameObject().name, "AdManager1");
    run(kLoad + 0.1f);
    ASSERT_EQ(layers<platform::BannerLayer>().size(), 1u);
    auto loadedInterstitial = AdManager1::interstitial;

    for (const char* scene : {"Second", "First", "First"}) {
        load(scene);
        // Waits past the load delay, so a second banner requested by a duplicate manager would
        // have had time to appear.
        run(kLoad + 0.1f);
        EXPECT_EQ(AdManager1::instance.get(), first) << scene;
        EXPECT_EQ(world.findObjectsOfType<AdManager1>().size(), 1u) << scene;
        EXPECT_EQ(layers<platform::BannerLayer>().size(), 1u) << scene;
        EXPECT_EQ(AdManager1::interstitial, loadedInterstitial) << scene;
        EXPECT_TRUE(AdManager1::interstitial->isLoaded()) << scene;
    }
}

TEST_F(Adverts, WithoutAManagerARequestShowsNothing) {
    load("Second");
    game::requestInterstitial(world);
    // Waits out a whole load, so that an advert arriving late would be caught too.
    run(kLoad + 0.1f);
    EXPECT_EQ(fullScreen(), nullptr);
}

// Requests come 15 frames (0.25 s) apart and a load takes 0.5 s. Each request discards the one in
// progress and starts again, so none of the eight ever finishes within the loop.
TEST_F(Adverts, RequestsFasterThanAdvertsLoadNeverShowOne) {
    load("First");
    for (int i = 0; i < 8; ++i) {
        auto before = AdManager1::interstitial;
        manager().showInterstitial();
        EXPECT_NE(AdManager1::interstitial, before) << "a fresh request replaces the one still loading";
        run(kLoad / 2);
    }
    EXPECT_EQ(fullScreen(), nullptr);
    // The last request already has 0.25 s behind it; with no newer one to replace it, this lets it
    // finish.
    run(kLoad);
    manager().showInterstitial();
    world.frame(1.0f / 60);
    EXPECT_NE(fullScreen(), nullptr);
}

TEST_F(Adverts, ShownAdvertSilencesTheGameUntilItsCloseButtonIsTapped) {
    load("First");
    // The level that must come back after closing. Holding the sound makes the audible volume 0
    // without losing this setting.
    world.setMasterVolume(0.8f);
    run(kLoad + 0.1f);
    // Starts after the loads are done, so the counts below cover only what opening and closing
    // write.
    LogCapture log;
    manager().showInterstitial();
    world.frame(1.0f / 60);
    ASSERT_NE(fullScreen(), nullptr);
    EXPECT_TRUE(world.soundHeld());
    EXPECT_EQ(world.audibleVolume(), 0.0f);
    EXPECT_EQ(log.count("OnAdLoaded event received."), 1u); // opening

    // The game's own widgets under it get no pointer while it is open.
    UiSystem& ui = *world.system<UiSystem>();
    // In the UI's bottom-left coordinates, 50 below the top edge. The backdrop fills the screen,
    // so a raycast here hits it whenever no advert covers the UI.
    const Vec2 underClose{1190, 720 - 50};
    EXPECT_TRUE(ui.covered());
    EXPECT_EQ(ui.raycast(underClose), nullptr);

    tapClose(); // before the button shows: nothing there
    EXPECT_NE(fullScreen(), nullptr);
    // No margin is needed: the frame after showing and the two spent on the early tap already
    // count towards the delay.
    run(kCloseDelay);
    tapClose();
    EXPECT_EQ(fullScreen(), nullptr);
    EXPECT_FALSE(ui.covered());
    EXPECT_NE(ui.raycast(underClose), nullptr);
    EXPECT_FALSE(world.soundHeld());
    EXPECT_EQ(world.audibleVolume(), 0.8f);
    EXPECT_EQ(log.count("OnAdLoaded event received."), 2u); // closed

    // Shown once: the next request only asks for a new one.
    auto shown = AdManager1::interstitial;
    manager().showInterstitial();
    world.frame(1.0f / 60);
    EXPECT_EQ(fullScreen(), nullptr);
    EXPECT_NE(AdManager1::interstitial, shown);
}

TEST_F(Adverts, AfterAFailedLoadTheNextRequestAsksAgain) {
    // Set before the scene loads, so the manager's opening requests are the ones that fail.
    sdk->stage().behaviour().failLoads = true;
    load("First");
    run(kLoad + 0.1f);
    EXPECT_FALSE(AdManager1::interstitial->isLoaded());
    EXPECT_TRUE(layers<platform::BannerLayer>().empty());

    sdk->stage().behaviour().failLoads = false;
    manager().showInterstitial(); // finds none loaded: asks for a new one
    EXPECT_EQ(fullScreen(), nullptr);
    run(kLoad + 0.1f);
    // Two calls are needed after a failure: the first starts a load, and this one, a load delay
    // later, shows the result.
    manager().showInterstitial();
    world.frame(1.0f / 60);
    EXPECT_NE(fullScreen(), nullptr);
}

TEST_F(Adverts, RewardOnlyWhenTheVideoPlaysToItsEnd) {
    load("First");
    run(kLoad + 0.1f);
    manager().showRewardVideo();
    // Stops 1.1 s into a 3 s video: the close button is there, but about 1.9 s are still to play.
    run(kCloseDelay + 0.1f);
    ASSERT_NE(fullScreen(), nullptr);
    EXPECT_GT(fullScreen()->secondsLeft(), 0.0f);
    tapClose(); // skipped before the end
    EXPECT_EQ(fullScreen(), nullptr);
    // An unchanged text is the sign that no reward was given.
    EXPECT_EQ(manager().showRewardedVideoText, "Show Rewarded Video");

    manager().showRewardVideo(); // none loaded: asks for one
    EXPECT_EQ(fullScreen(), nullptr);
    run(kLoad + 0.1f);
    manager().showRewardVideo();
    // Plays past the full 3 s. The reward text is checked before the tap, so it comes from
    // reaching the end and not from closing.
    run(kVideo + 0.1f);
    EXPECT_EQ(manager().showRewardedVideoText, "Rewarded Video Reward: 50 coins");
    tapClose();
    EXPECT_EQ(fullScreen(), nullptr);
}

TEST_F(Adverts, OpenMenuSceneWaitsOnGameTimeAndLogsOnlyTheFirstTime) {
    load("First");
    LogCapture log;
    manager().startRoutine(manager().OpenMenuScene(1.0f, true));
    manager().startRoutine(manager().OpenMenuScene(1.5f, false));
    world.time().setTimeScale(0);
    // Two seconds of frames outlast both waits, yet neither may finish while the time scale is 0.
    run(2);
    EXPECT_FALSE(manager().IsMenuLoaded); // game time stood still
    world.time().setTimeScale(1);
    // Enough for the 1.0 s wait but not for the 1.5 s one.
    run(1.1f);
    EXPECT_TRUE(manager().IsMenuLoaded);
    EXPECT_EQ(log.count("-------- CallToOpenMenuScene IsFromXml=True"), 1u);
    run(1);
    // By now the second wait has ended as well. The shorter text matches either value of the flag,
    // so a line from that call would raise the count to 2.
    EXPECT_EQ(log.count("-------- CallToOpenMenuScene"), 1u);
}

class BannerAdverts : public Adverts, public ::testing::WithParamInterface<bool> {
protected:
    // GetParam is static in GoogleTest, so it can be used here while the base classes are still
    // being built.
    BannerAdverts()
        : Adverts(std::string(R"({"bannerAdId": "b", "isOnTop": )") + (GetParam() ? "true" : "false") + "}") {}
};

TEST_P(BannerAdverts, BannerStripIsDrawnAtTheTopOrBottomOnEveryScene) {
    const bool onTop = GetParam();
    load("First");
    run(kLoad + 0.1f);
    for (const char* scene : {"First", "Second"}) {
        load(scene);
        auto banners = layers<platform::BannerLayer>();
        ASSERT_EQ(banners.size(), 1u) << scene;
        // The GUI draw list is bottom-left: find the strip by its colour.
        const Color colour = banners.front()->advert().color;
        // Starts inverted: if no vertex has the banner's colour, lowest stays above highest and
        // the assertion after the loop fails.
        float lowest = 1e9f, highest = -1e9f;
        for (const UiVertex& v : world.system<UiSystem>()->immediateGui().drawList().vertices())
            if (v.color == Vec4(colour.r, colour.g, colour.b, colour.a)) {
                lowest = std::min(lowest, v.position.y);
                highest = std::max(highest, v.position.y);
            }
        ASSERT_LT(lowest, highest) << scene;
        // The screen is 720 high with y pointing up, so a top strip must lie between 600 and 720
        // and a bottom one between 0 and 120, each within 5 of its edge.
        if (onTop) {
            EXPECT_GT(lowest, 600.0f) << scene;
            EXPECT_NEAR(highest, 720.0f, 5.0f) << scene;
        } else {
            EXPECT_NEAR(lowest, 0.0f, 5.0f) << scene;
            EXPECT_LT(highest, 120.0f) << scene;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TopAndBottom, BannerAdverts, ::testing::Bool());

class DebugPanel : public Adverts {
protected:
    DebugPanel() : Adverts(R"({"bannerAdId": "b", "isDebug": true})") {}
};

// The manager brings up one banner by itself, so the panel's button makes two. Hiding then has to
// leave the first in place.
TEST_F(DebugPanel, ShowBannerAddsOneAndHideBannerHidesOnlyTheLast) {
    load("First");
    run(kLoad + 0.1f);
    // Taps are written as a button's corner plus an offset that lands inside it, here the GUI
    // point (70, 190).
    tap({20 + 50, 160 + 30}); // "Show Banner"
    run(kLoad + 0.1f);
    EXPECT_EQ(layers<platform::BannerLayer>().size(), 2u);
    tap({200 + 50, 160 + 30}); // "Hide Banner"
    EXPECT_EQ(layers<platform::BannerLayer>().size(), 1u);
    auto before = AdManager1::interstitial;
    tap({20 + 50, 0 + 30}); // "Load Full": no action
    EXPECT_EQ(AdManager1::interstitial, before);
}

class UnconfiguredAdverts : public Adverts {
protected:
    UnconfiguredAdverts() : Adverts("{}") {}
};

TEST_F(UnconfiguredAdverts, EachMissingUnitSaysSoOnceAndTheGameGoesOn) {
    // Created before the load so that messages written while the manager starts are counted.
    LogCapture log;
    load("First");
    run(kLoad + 0.1f);
    manager().showInterstitial();
    manager().showBannerAd();
    run(kLoad + 0.1f);
    manager().showInterstitial();
    EXPECT_EQ(fullScreen(), nullptr);
    EXPECT_TRUE(layers<platform::BannerLayer>().empty());
    // Interstitials and banners were requested again after the start, so a count of one shows that
    // repeated requests do not repeat the message.
    EXPECT_EQ(log.count("banner unit is not configured"), 1u);
    EXPECT_EQ(log.count("full-screen advert unit is not configured"), 1u);
    EXPECT_EQ(log.count("rewarded video unit is not configured"), 1u);
}

} // namespace

namespace {

// Adds a video network and a full-screen network beside the SDK, and rewrites "Second" to hold the
// video component. No scene has loaded at this point, so the rewritten file is the one used.
class OtherNetworks : public Adverts {
protected:
    OtherNetworks() {
        world.services().provide<platform::VideoAdNetwork>(
            std::make_shared<platform::HouseVideoNetwork>(world, platform::AdvertBehaviour{kLoad, false, kCloseDelay, kVideo}));
        world.services().provide<platform::FullscreenAdNetwork>(
            std::make_shared<platform::HouseFullscreenNetwork>(world, platform::AdvertBehaviour{kLoad, false, kCloseDelay, kVideo}));
        content.scene("Second", R"({"objects": [{"name": "Video", "components": [{"type": "ads_vexa",
            "fields": {"idgame": "g", "PlacementId": "p"}}]}]})");
    }
    static constexpr const char* kNotReady = "Interstitial ad not ready at the moment! Please try again later!";
    void display(const char* object) {
        // Calls the method by its registered name, so the test also needs that name to resolve.
        // The object must exist in the loaded scene, since the result of find is not checked.
        ASSERT_TRUE(invokeOperation(*world.find(object)->getComponent<game::ads_vexa>(), "DisplayInterstitial", {}, "test"));
    }
};

TEST_F(OtherNetworks, SecondNetworkShowsItsPlacementOnlyWhenReady) {
    LogCapture log;
    load("Second");
    display("Video"); // initialised at start, still preparing
    EXPECT_EQ(log.count(kNotReady), 1u);
    EXPECT_EQ(fullScreen(), nullptr);
    run(kLoad + 0.1f);
    display("Video");
    world.frame(1.0f / 60);
    ASSERT_NE(fullScreen(), nullptr);
    EXPECT_GT(fullScreen()->secondsLeft(), 0.0f);
    // A placement already on screen counts as not ready, so this call logs the message a second
    // time instead of opening another advert.
    display("Video"); // the one placement is showing
    EXPECT_EQ(log.count(kNotReady), 2u);
}

TEST_F(OtherNetworks, WithoutItsIdentifiersTheSecondNetworkSaysSoOnceAndIsNeverReady) {
    // Replaces the fixture's version of the scene before it is loaded, leaving both identifiers
    // unset.
    content.scene("Second", R"({"objects": [{"name": "Unset", "components": [{"type": "ads_vexa"}]}]})");
    LogCapture log;
    load("Second");
    run(kLoad + 0.1f);
    display("Unset");
    display("Unset");
    EXPECT_EQ(log.count(kNotReady), 2u);
    EXPECT_EQ(fullScreen(), nullptr);
    // The cause is logged once, while the not-ready message is repeated for each request.
    EXPECT_EQ(log.count("second network's game identifier is not configured"), 1u);
}

TEST_F(OtherNetworks, RouteLevelMenuShowsTheThirdNetworksAdvert) {
    load("Second");
    auto& levels = world.find("Video")->addComponent<game::LevelSelection>();
    levels.FullscreenAd();
    // One frame is enough: this network opens its advert without the load delay first having to
    // pass.
    world.frame(1.0f / 60);
    ASSERT_NE(fullScreen(), nullptr);
    EXPECT_TRUE(world.soundHeld());
    EXPECT_EQ(AdManager1::instance.get(), nullptr); // not through the advert manager
}

} // namespace
