/*
 * Checks that stored settings reach the camera, the ambient sound, the fog and the frame-rate
 * overlays of a play scene. Preferences are written first, then the settings objects are spawned
 * or a whole scene is loaded, and frames are run, because the switches are read as those objects
 * start. The far plane is set within the first frame, while bloom and colour grading come only at
 * its end. The first tests use a plain camera, the last one the real scenes.
 */
#include "engine/audio/AudioSource.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Bloom.h"
#include "engine/render/Camera.h"
#include "engine/render/ColorGrading.h"
#include "game/settings/EffectLoader.h"
#include "game/settings/FrameRateOverlay.h"
#include "settings_world.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;
using settings_test::FrameProbe;
using settings_test::SettingsWorld;

namespace {

// A play scene's settings objects (the real templates) in front of a plain main camera.
class PlayWorld : public SettingsWorld {
public:
    // The camera is made before any settings are spawned and carries the main camera's tag, so the
    // settings have a camera to work on when they start.
    PlayWorld() {
        GameObject& cameraObject = world.createObject("Main Camera");
        cameraObject.tag = "MainCamera";
        camera = &cameraObject.addComponent<Camera>();
    }
    // Called by the tests after they have written their preferences; a value stored later would
    // miss the start.
    void spawnSettings() {
        spawn("fly_camera");
        spawn("play_scene_settings");
    }
    Camera* camera = nullptr;
};

template <class T>
bool switchedOn(GameObject& object) {
    // A missing effect and a disabled one both count as off, so the tests don't depend on which
    // way an effect is switched off.
    T* effect = object.getComponent<T>();
    return effect && effect->enabled();
}

// A play scene loaded before the first-run step wrote "ViewDistance" still draws its world.
TEST(SettingsLoader, AViewDistanceNeverWrittenOrZeroKeepsTheCamerasFarPlane) {
    for (const bool written : {false, true}) {
        SCOPED_TRACE(written ? "written as 0" : "never written");
        PlayWorld w;
        // A stored 0 must behave like no value at all; applied as it is, it would leave the camera
        // nothing to draw.
        if (written) w.world.prefs().setFloat("ViewDistance", 0);
        w.camera->farClipPlane = 700;
        w.spawnSettings();
        w.frame();
        EXPECT_FLOAT_EQ(w.camera->farClipPlane, 700);
    }
}

TEST(SettingsLoader, AppliesEveryStoredSwitchWhenThePlaySceneStarts) {
    struct Case {
        const char* name;
        int flag; // written to all five switches
        float viewDistance;
        bool on;
    };
    // A flag of -1 writes no switches, and all of them must then read as off. The view distance is
    // stored in each case, as it is not a switch.
    const Case cases[] = {{"all on", 3, 430, true}, {"all off", 0, 800, false}, {"never set", -1, 430, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayWorld w;
        PreferenceStore& store = w.world.prefs();
        if (c.flag >= 0)
            for (const char* key : {"AmbientSound", "Fog", "ShowFPS", "Bloom", "ColorGrading"}) store.setInt(key, c.flag);
        store.setFloat("ViewDistance", c.viewDistance);
        w.spawnSettings();

        GameObject& cameraObject = w.camera->gameObject();
        auto& probe = w.world.createObject("probe").addComponent<FrameProbe>();
        // Both start at values the checks below reject, so a probe that never ran would fail the
        // test and not pass it unnoticed.
        bool effectsBeforeTheFrameEnded = true;
        float farClipInFirstFrame = 0;
        // Looks at the camera in the middle of the first frame, which a check after `frame` could
        // not do: the far plane is already set, the effects are not yet there.
        probe.onLateUpdate = [&] {
            effectsBeforeTheFrameEnded = cameraObject.getComponent<Bloom>() || cameraObject.getComponent<ColorGrading>();
            farClipInFirstFrame = w.camera->farClipPlane;
        };
        w.frame();
        // The callback refers to local variables that go before the world does, so it is dropped
        // once they have been read.
        probe.onLateUpdate = nullptr;

        EXPECT_FALSE(effectsBeforeTheFrameEnded) << "the effects wait for the end of the first frame";
        EXPECT_FLOAT_EQ(farClipInFirstFrame, c.viewDistance);
        EXPECT_EQ(w.component<AudioSource>("Play Settings/Ambient").isPlaying(), c.on);
        EXPECT_EQ(w.world.find("Play Settings/Overlay"), nullptr) << "hidden: \"Overlay\" is never 3";
        EXPECT_EQ(switchedOn<Bloom>(cameraObject), c.on);
        EXPECT_EQ(switchedOn<ColorGrading>(cameraObject), c.on);
        // Fog is judged by whether its object can be found, not by an enabled flag.
        EXPECT_EQ(w.world.find("Play Settings/Fog") != nullptr, c.on);
        // The fly camera's own bloom follows the same switch through EffectLoader.
        EXPECT_EQ(switchedOn<Bloom>(w.object("Fly Camera")), c.on);
        // The frame-rate overlays switch themselves when they are created.
        GameObject& overlays = w.object("Play Settings/Frame Rate");
        EXPECT_EQ(switchedOn<game::FPS>(overlays), c.on);
        EXPECT_EQ(switchedOn<game::FPSDisplay>(overlays), c.on);
    }
}

TEST(SettingsLoader, GradesThePictureWarmerAndHarderWhenColourGradingIsOn) {
    PlayWorld w;
    w.world.prefs().setInt("ColorGrading", 3);
    w.world.prefs().setFloat("ViewDistance", 430);
    w.spawnSettings();
    w.frame();
    auto* grading = w.camera->gameObject().getComponent<ColorGrading>();
    ASSERT_NE(grading, nullptr);
    EXPECT_TRUE(grading->enabled());
    EXPECT_GT(grading->contrast, 1);
    EXPECT_GT(grading->gain.r, grading->gain.b) << "warm: red lifted over blue";

    // A camera that brings its own grade keeps it; the switch only turns it off.
    PlayWorld own;
    // Added before the settings start and given an unusual saturation, so a grade replaced or
    // overwritten by the settings would show.
    auto& mine = own.camera->gameObject().addComponent<ColorGrading>();
    mine.saturation = 0.4f;
    own.world.prefs().setInt("ColorGrading", 0);
    own.spawnSettings();
    own.frame();
    EXPECT_FALSE(mine.enabled());
    EXPECT_FLOAT_EQ(mine.saturation, 0.4f);
}

} // namespace

namespace {

// Each play scene as the game loads it: the stored settings reach its play camera, after the
// camera's own per-layer culling has set its far plane.
TEST(SettingsLoaderInScenes, EveryPlaySceneAnswersToEverySwitch) {
    // Three scenes with the switches off and on make six loads, each in a new world with its own
    // preferences.
    for (const char* scene : {"truckgame 1", "MainLevel", "MainLevelNight"}) {
        for (const int flag : {0, 3}) {
            SCOPED_TRACE(std::string(scene) + (flag == 3 ? ", all on" : ", all off"));
            SettingsWorld w;
            PreferenceStore& store = w.world.prefs();
            store.setInt("Loaded", 3); // the cargo scenes play on rather than reloading
            store.setInt("Levels", 1);
            for (const char* key : {"AmbientSound", "Fog", "ShowFPS", "Bloom", "ColorGrading"}) store.setInt(key, flag);
            store.setFloat("ViewDistance", 520);
            ASSERT_TRUE(w.world.loadSceneNow(scene));
            w.frame();
            // The second frame gives the effects time to appear, as they wait for the end of the
            // first.
            w.frame();
            Camera* camera = Camera::main(w.world);
            ASSERT_NE(camera, nullptr);
            EXPECT_FLOAT_EQ(camera->farClipPlane, 520);
            // Writing the far plane of 520 must leave the nearer limit for layer 9 in place.
            EXPECT_FLOAT_EQ(camera->cullDistanceFor(9), 120) << "small things culled near";
            EXPECT_EQ(switchedOn<Bloom>(camera->gameObject()), flag == 3);
            EXPECT_EQ(switchedOn<ColorGrading>(camera->gameObject()), flag == 3);
            EXPECT_EQ(w.world.find("Play Settings/Fog") != nullptr, flag == 3);
            EXPECT_EQ(w.component<AudioSource>("Play Settings/Ambient").isPlaying(), flag == 3);
            EXPECT_EQ(switchedOn<game::FPS>(w.object("Play Settings/Frame Rate")), flag == 3);
        }
    }
}

} // namespace
