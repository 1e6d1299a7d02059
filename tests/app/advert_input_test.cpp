// What the keyboard and the back key do while an advert or a platform screen lies over the game,
// and where the banner leaves room for the menus' buttons.
#include "app/Game.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/UiSystem.h"
#include "platform/ads/AdvertLayers.h"
#include "platform/ads/HouseAdverts.h"
#include "platform/car/CarController.h"
#include "platform/services/PlatformOverlay.h"
#include "platform/services/ServiceScreens.h"
#include "support/GameWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

using namespace engine;

namespace {

// Seconds before an advert made by advert() may be closed; the Escape test waits this long between
// its two presses.
constexpr float kCloseDelay = 1.0f;

// Uses EXPECT_TRUE because gtest's ASSERT macros return void and can't stand in a function with a
// result. A scene that fails to load is therefore reported, and the test carries on.
std::unique_ptr<World> sceneWorld(const std::string& scene) {
    auto world = testsupport::routeGameWorld(1, 1);
    EXPECT_TRUE(world->loadSceneNow(scene));
    world->runFrames(3);
    return world;
}

// Converts to frames at 60 per second. Adding 0.5 rounds to the nearest, so a product just under a
// whole number doesn't lose a frame.
void run(World& world, float seconds) { world.runFrames(static_cast<int>(seconds * 60 + 0.5f)); }

// Press and release each get a frame of their own, so the key is seen going down and no call
// leaves it held for the next.
void pressEscape(World& world) {
    Input& input = *world.system<Input>();
    input.injectKey(Key::Escape, true);
    world.frame(1.0f / 60);
    input.injectKey(Key::Escape, false);
    world.frame(1.0f / 60);
}

// Compares addresses only. The callers keep their own shared_ptr to the layer, so the address
// stays valid after the overlay has dropped it.
bool shown(platform::PlatformOverlay& overlay, const platform::OverlayLayer* layer) {
    for (const auto& l : overlay.layers())
        if (l.get() == layer) return true;
    return false;
}

// `rewarded` is captured as a raw pointer, so the flag must outlive any call of the callback.
// Without it no callback is set.
std::shared_ptr<platform::FullScreenAdvertLayer> advert(float playSeconds = 0, bool* rewarded = nullptr) {
    platform::FullScreenAdvertLayer::Setup setup;
    setup.closeDelaySeconds = kCloseDelay;
    setup.playSeconds = playSeconds;
    if (rewarded) setup.onPlayedToEnd = [rewarded] { *rewarded = true; };
    return std::make_shared<platform::FullScreenAdvertLayer>(std::move(setup));
}

TEST(AdvertInput, CoveredInputReadsKeysUpButLetsReleasesAndTheCoversOwnKeysThrough) {
    World world{WorldOptions{}};
    Input& input = world.addSystem(std::make_unique<Input>());
    input.injectKey(Key::W, true);
    input.injectKey(Key::Space, true);
    // Half a second with W held lifts the axis above 0.5, which makes the zero read later the work
    // of the cover and not of an axis that never moved.
    world.runFrames(30);
    ASSERT_GT(input.getAxis("Vertical"), 0.5f);

    input.setCovered(true);
    input.injectKey(Key::Escape, true);
    world.frame(1.0f / 60);
    EXPECT_FALSE(input.getKey(Key::W));
    EXPECT_FALSE(input.getKeyDown(Key::Escape));
    EXPECT_FALSE(input.anyKey());
    EXPECT_EQ(input.getAxis("Vertical"), 0.0f);
    EXPECT_EQ(input.getAxisRaw("Vertical"), 0.0f);
    // The same press that getKeyDown hides from the game is visible here, which is how a screen on
    // top can react to its own keys.
    EXPECT_TRUE(input.coverKeyDown(Key::Escape));
    input.injectKey(Key::Space, false);
    world.frame(1.0f / 60);
    EXPECT_TRUE(input.getKeyUp(Key::Space)) << "a release under the cover still ends what the press began";

    input.setCovered(false);
    // W was never released, so it must read as down again without a new press; Space went up under
    // the cover and must stay up.
    world.frame(1.0f / 60);
    EXPECT_TRUE(input.getKey(Key::W)) << "a key still held counts again once the cover is gone";
    EXPECT_FALSE(input.getKey(Key::Space));
}

// Escape on the main menu, whose own back key asks whether to quit: each screen over the game
// takes it first. A full-screen advert or video closes only once its close button shows;
// a platform screen closes at once. The menu's question never appears underneath.
TEST(AdvertInput, EscapeClosesTheScreenOverTheMenuOnlyWhenItCanAndNeverReachesTheMenu) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<platform::OverlayLayer>(bool* rewarded)> open;
        bool waitsForClose;
    };
    // The video plays for 3 seconds and is closed after about one, so its reward callback must not
    // have run by then.
    const Case cases[] = {
        {"full-screen advert", [](bool*) { return advert(); }, true},
        {"rewarded video", [](bool* rewarded) { return advert(3 * kCloseDelay, rewarded); }, true},
        {"leaderboard", [](bool*) { return std::make_shared<platform::ServiceScreen>("Leaderboard", std::vector<platform::ServiceScreen::Line>{}, 2); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto world = sceneWorld("MainMenu");
        GameObject* confirmQuit = nullptr; // hidden until asked for
        for (auto& object : world->objects())
            if (object->path() == "Canvas/ConfirmQuit") confirmQuit = object.get();
        ASSERT_NE(confirmQuit, nullptr);
        auto& overlay = platform::PlatformOverlay::of(*world);
        bool rewarded = false;
        auto layer = c.open(&rewarded);
        overlay.add(layer);

        // This press comes before the close delay is over: an advert has to survive it, while the
        // leaderboard has to be gone.
        pressEscape(*world);
        EXPECT_EQ(shown(overlay, layer.get()), c.waitsForClose);
        EXPECT_FALSE(confirmQuit->activeInHierarchy());
        if (c.waitsForClose) {
            // These 60 frames, on top of the two already spent in pressEscape, take the advert
            // past its one-second delay.
            run(*world, kCloseDelay);
            pressEscape(*world);
            EXPECT_FALSE(shown(overlay, layer.get()));
            EXPECT_FALSE(confirmQuit->activeInHierarchy());
        }
        EXPECT_FALSE(rewarded) << "a video closed early earns nothing";

        pressEscape(*world); // nothing over the menu now: its own back key acts
        EXPECT_TRUE(confirmQuit->activeInHierarchy());
    }
}

TEST(AdvertInput, KeysHeldUnderAnAdvertDoNotDriveTheBusAndDoAgainOnceItCloses) {
    auto world = sceneWorld("truckgame 1");
    GameObject* bus = world->findWithTag("bus");
    ASSERT_NE(bus, nullptr);
    auto* car = bus->getComponent<platform::CarController>();
    ASSERT_NE(car, nullptr);
    auto& overlay = platform::PlatformOverlay::of(*world);
    auto layer = advert();
    overlay.add(layer);

    // Pressed once and never released, so the same press is tested under the advert and after it
    // closes.
    world->system<Input>()->injectKey(Key::UpArrow, true);
    run(*world, 2);
    // Takes the magnitude, so rolling backwards would fail too.
    EXPECT_LT(std::abs(car->forwardSpeed()), 0.2f);

    layer->close();
    run(*world, 2);
    EXPECT_FALSE(shown(overlay, layer.get()));
    EXPECT_GT(car->forwardSpeed(), 1.0f);
}

// Every button of the menus and every driving control of the play scenes (the steering wheel
// too, shown in its place), laid out on wide, 16:9 and 4:3 screens, stays clear of the banner.
TEST(AdvertInput, TheBannerCoversNoButtonOfAnyMenuAndNoDrivingControl) {
    const Vec2 screens[] = {{1280, 720}, {2340, 1080}, {1024, 768}};
    for (const char* scene : {"MainMenu", "selecttruck", "Level Selection", "CargoMenu", "Garage", "truckgame 1", "MainLevel", "MainLevelNight"}) {
        SCOPED_TRACE(scene);
        auto world = sceneWorld(scene);
        GameObject* wheel = nullptr; // hidden until the wheel is the chosen control
        for (auto& object : world->objects())
            if (object->path() == "Canvas/Controls/WheelControls") wheel = object.get();
        // Scenes without the wheel leave the pointer null. Where it exists it is switched on
        // beside the other controls, so one pass checks them all.
        if (wheel) wheel->setActive(true);
        platform::HouseAdverts adverts = platform::HouseAdverts::load(world->options().contentDir);
        UiSystem& ui = *world->system<UiSystem>();
        for (Vec2 screen : screens) {
            world->setResolution(static_cast<int>(screen.x), static_cast<int>(screen.y), false);
            // A frame has to run after the resolution change before the layout is read; the
            // assertion below confirms that the UI has taken the new size.
            world->frame(1.0f / 60);
            ASSERT_EQ(ui.screenSize(), screen);
            for (auto position : {platform::BannerPosition::Bottom, platform::BannerPosition::Top}) {
                const ScreenRect topLeft = platform::BannerLayer(adverts, position).rect(screen);
                // The banner's rectangle counts y from the top and the buttons' from the bottom,
                // so it is flipped first. On a 720 high screen, a banner 50 high at y = 670
                // becomes y = 0.
                const ScreenRect banner{topLeft.x, screen.y - topLeft.y - topLeft.height, topLeft.width, topLeft.height};
                for (auto& object : world->objects()) {
                    // Only objects that take pointer input matter here; plain pictures and labels
                    // may lie under the banner.
                    if (!object->getComponent<engine::PointerHandler>()) continue;
                    const auto button = ui.screenRect(*object);
                    if (!button) continue;
                    // The comparisons are strict, so sharing an edge is no overlap: a button
                    // starting at y = 50 clears a banner that spans 0 to 50.
                    const bool overlaps = button->x < banner.x + banner.width && banner.x < button->x + button->width &&
                                          button->y < banner.y + banner.height && banner.y < button->y + button->height;
                    EXPECT_FALSE(overlaps) << object->path() << " on " << screen.x << " x " << screen.y
                                           << (position == platform::BannerPosition::Top ? ", banner on top" : "");
                }
            }
        }
    }
}

} // namespace
