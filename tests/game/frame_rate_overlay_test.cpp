/*
 * Checks the frame rate display in a bare settings world: when it draws, how it averages frame
 * times and where it places its text. The option is stored before the first frame, and the
 * components' enabled state is read after it. Averaging and text are tested apart from drawing,
 * through deltaTime and formatText(), and the layout needs no world at all.
 */
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Gui.h"
#include "game/settings/FrameRateOverlay.h"
#include "settings_world.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;
using game::FPS;
using game::FPSDisplay;
using game::FrameRateOverlay;
using settings_test::SettingsWorld;

namespace {

TEST(FrameRateOverlay, DrawsOnlyWhenTheOptionIsOn) {
    struct Case {
        int stored; // -1: absent
        bool draws;
    };
    // Of the stored values tried, 3 alone switches the display on; an absent key counts as off.
    for (const Case& c : {Case{-1, false}, Case{0, false}, Case{2, false}, Case{3, true}}) {
        SCOPED_TRACE(c.stored);
        SettingsWorld w;
        if (c.stored >= 0) w.world.prefs().setInt("ShowFPS", c.stored);
        GameObject& overlay = w.world.createObject("overlay");
        auto& fps = overlay.addComponent<FPS>();
        auto& display = overlay.addComponent<FPSDisplay>();
        w.frame();
        EXPECT_EQ(fps.enabled(), c.draws);
        EXPECT_EQ(display.enabled(), c.draws);
        EXPECT_EQ(Gui::of(w.world).drawList().quadCount() > 0, c.draws);
        EXPECT_EQ(fps.deltaTime > 0, c.draws) << "a switched-off overlay does not smooth either";
    }
}

TEST(FrameRateOverlay, SettlesOnTheSteadyFrameTimeAndPrintsIt) {
    SettingsWorld w;
    w.world.prefs().setInt("ShowFPS", 3);
    auto& fps = w.world.createObject("overlay").addComponent<FPS>();
    w.world.runFrames(1, 1.0f / 30);
    // The average starts at 0, so the first frame brings it to a tenth of 1/30.
    EXPECT_NEAR(fps.deltaTime, 0.1f / 30, 1e-6f) << "each frame weighs 0.1";
    // After 200 more frames the share still missing is 0.9 to the power 201, far below the printed
    // digits.
    w.world.runFrames(200, 1.0f / 30);
    EXPECT_EQ(FrameRateOverlay::formatText(fps.deltaTime), "33.3 ms (30 fps)");
    EXPECT_EQ(FrameRateOverlay::formatText(0.025f), "25.0 ms (40 fps)");

    // Game time stands still while paused: the average falls away and the rate climbs.
    w.world.time().setTimeScale(0);
    w.world.runFrames(10, 1.0f / 30);
    // Ten frames of zero length leave 0.9 to the power 10, or 0.34868, of 33.3 ms: 11.6 ms, which
    // prints as 86 fps.
    EXPECT_NEAR(fps.deltaTime, 1.0f / 30 * 0.34868f, 1e-4f);
    EXPECT_EQ(FrameRateOverlay::formatText(fps.deltaTime), "11.6 ms (86 fps)");
}

TEST(FrameRateOverlay, LaysOutByScreenHeight) {
    struct Case {
        int width, height;
        float fpsBand;
        int fpsFont;
        float displayBand;
        int displayFont;
    };
    // The rows fit the height divided by 15, 15, 50 and 30 with the fraction dropped: 506 gives
    // 33, 33, 10 and 16.
    const Case cases[] = {{1280, 720, 48, 48, 14, 24}, {900, 506, 33, 33, 10, 16}, {1920, 1080, 72, 72, 21, 36}};
    FPS fps;
    fps.color = {0.2f, 0.4f, 0.6f, 1};
    FPSDisplay display;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        const auto left = fps.look(c.width, c.height);
        EXPECT_EQ(left.rect, (ScreenRect{0, 0, float(c.width), c.fpsBand}));
        EXPECT_EQ(left.fontSize, c.fpsFont);
        EXPECT_EQ(left.alignment, TextAnchor::UpperLeft);
        EXPECT_EQ(left.color, fps.color);
        const auto centre = display.look(c.width, c.height);
        EXPECT_EQ(centre.rect, (ScreenRect{0, 0, float(c.width), c.displayBand}));
        EXPECT_EQ(centre.fontSize, c.displayFont);
        EXPECT_EQ(centre.alignment, TextAnchor::UpperCenter);
        EXPECT_EQ(centre.color, (Color{0, 0, 0, 1}));
    }
}

} // namespace
