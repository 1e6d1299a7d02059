/*
 * Drives the game's settings panel in headless worlds and checks four things against each other:
 * widgets, preference store, engine state and panel visibility. Tests built on PanelWorld
 * instantiate the panel template alone, preload the store where the opening state matters, then
 * call handlers or set widget values directly. Restart tests skip the panel and apply a filled
 * store to a new world. The scene tests load real scenes and go in and out through their own
 * buttons or Escape. Path lookups see active objects only, so a null result for the panel's path
 * is how a test knows it is hidden.
 */
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/settings/Settings.h"
#include "game/settings/SettingsSetup.h"
#include "settings_world.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;
using game::Settings;
using settings_test::FrameProbe;
using settings_test::SettingsWorld;

namespace {

constexpr char kPanel[] = "Settings/Panel";

// Pairs a toggle's object name under the panel with its preference key. The two can differ by
// spaces: "Show FPS" is stored as "ShowFPS".
struct Switch {
    const char* object;
    const char* key;
};
// The order is shared with the flags array and Case::on in the first test, which use the same
// index. Reordering here means reordering the columns there.
const Switch kSwitches[] = {{"Ambient Sound", "AmbientSound"}, {"Fog", "Fog"}, {"Show FPS", "ShowFPS"},
                            {"Bloom", "Bloom"}, {"Color Grading", "ColorGrading"}};

// The real settings panel template, opened.
class PanelWorld : public SettingsWorld {
public:
    // Pass false to fill the store or create an opener before Open runs. Until the panel is open,
    // the toggle, slider, label and click helpers throw, because their paths lead through a hidden
    // object.
    explicit PanelWorld(bool open = true) {
        spawn("settings_panel");
        if (open) settings().Open(nullptr);
    }
    Settings& settings() { return component<Settings>("Settings"); }
    Toggle& toggle(const std::string& name) { return component<Toggle>(std::string(kPanel) + "/" + name); }
    Slider& slider(const std::string& name) { return component<Slider>(std::string(kPanel) + "/" + name); }
    // Returns a copy of the text, so call it again after each action instead of keeping the
    // result.
    std::string label(const std::string& name) { return component<Text>(std::string(kPanel) + "/" + name).text; }
    // Runs the button's handlers synchronously without pointer input, so their effects can be
    // checked without stepping a frame.
    void click(const std::string& button) { invokeAll(component<Button>(std::string(kPanel) + "/" + button).onClick, button); }
    PreferenceStore& store() { return world.prefs(); }
};

TEST(SettingsPanel, ShowsWhatTheStoreHoldsWhenOpened) {
    struct Case {
        const char* name;
        int ambient, fog, fps, bloom, grading; // stored flags; -1 leaves the key absent
        int quality, resolution;
        float viewDistance;
        bool on[5]; // in kSwitches order
        const char* qualityLabel;
        const char* resolutionLabel;
        int resolutionAfter;
    };
    // In the first row Quality is absent, so the label reads "Fastest" while the engine stays at
    // level 3, and the absent Resolution is expected to be 720 in the store afterwards. The last
    // row gives the flags 1, 0, 7, 2 and 0, which must all show as off: a switch is on for exactly
    // 3, not for any nonzero value.
    const Case cases[] = {
        {"first launch", 3, -1, -1, -1, 3, -1, -1, 430, {true, false, false, false, true}, "Fastest", "720P", 720},
        {"everything chosen", 3, 3, 3, 3, 3, 5, 1080, 800, {true, true, true, true, true}, "Fantastic", "1080P", 1080},
        {"only 3 is on", 1, 0, 7, 2, 0, 3, 506, 250, {false, false, false, false, false}, "Good", "506", 506},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelWorld w(false);
        const int flags[] = {c.ambient, c.fog, c.fps, c.bloom, c.grading};
        // A negative flag writes nothing, which keeps a missing key distinct from a stored 0.
        for (int i = 0; i < 5; ++i)
            if (flags[i] >= 0) w.store().setInt(kSwitches[i].key, flags[i]);
        if (c.quality >= 0) w.store().setInt("Quality", c.quality);
        if (c.resolution >= 0) w.store().setInt("Resolution", c.resolution);
        w.store().setFloat("ViewDistance", c.viewDistance);
        w.settings().Open(nullptr);
        w.frame();
        for (int i = 0; i < 5; ++i) EXPECT_EQ(w.toggle(kSwitches[i].object).isOn(), c.on[i]) << kSwitches[i].key;
        EXPECT_FLOAT_EQ(w.slider("View Distance").value(), c.viewDistance);
        EXPECT_EQ(w.label("Quality State"), c.qualityLabel);
        EXPECT_EQ(w.label("Resolution State"), c.resolutionLabel);
        EXPECT_EQ(w.store().getInt("Resolution"), c.resolutionAfter);
        // The first two rows give this check its force, with no stored quality and a stored 5. The
        // third stores 3, which is the engine's level anyway.
        EXPECT_EQ(w.world.qualityLevel(), 3) << "showing the stored quality does not switch the engine";
    }
}

TEST(SettingsPanel, ASwitchIsStoredAtTheEndOfTheFrameAsItStandsThen) {
    for (const Switch& s : kSwitches) {
        SCOPED_TRACE(s.key);
        // A new world for each switch, so no toggle or stored value carries over from the previous
        // one.
        PanelWorld w;
        w.frame();
        Toggle& toggle = w.toggle(s.object);
        // Both starting values must be off, otherwise the on-off-on sequence below would not end
        // in a changed state.
        ASSERT_FALSE(toggle.isOn());
        ASSERT_EQ(w.store().getInt(s.key), 0);
        auto& probe = w.world.createObject("probe").addComponent<FrameProbe>();
        // Neither 0 nor 3, so the check below also fails if the late update never ran.
        int seenInLateUpdate = -1;
        // On, off and on again within one frame, as a player tapping fast might.
        probe.onUpdate = [&] {
            toggle.setIsOn(true);
            toggle.setIsOn(false);
            toggle.setIsOn(true);
        };
        // Reads the store later in the same frame than the toggling. A 0 here followed by 3 after
        // the frame places the write between the two.
        probe.onLateUpdate = [&] { seenInLateUpdate = w.store().getInt(s.key); };
        w.frame();
        EXPECT_EQ(seenInLateUpdate, 0) << "not written before the frame ends";
        EXPECT_EQ(w.store().getInt(s.key), 3);

        // The mirror case, starting from on: off, on, off must end as 0. Only onUpdate is
        // replaced; the late probe still runs, but its value is not checked again.
        probe.onUpdate = [&] {
            toggle.setIsOn(false);
            toggle.setIsOn(true);
            toggle.setIsOn(false);
        };
        w.frame();
        EXPECT_EQ(w.store().getInt(s.key), 0);
        // Tells a stored 0 from an erased key: switching off must keep the entry.
        EXPECT_TRUE(w.store().hasKey(s.key));
    }
}

TEST(SettingsPanel, QualityButtonsStoreSwitchAndLabelAtOnce) {
    struct Case {
        const char* button;
        int level;
        const char* label;
    };
    // Starting with "Fastest" moves the level away from 3, so "Good" then has to bring about a
    // real change.
    const Case cases[] = {{"Fastest", 0, "Fastest"}, {"Good", 3, "Good"}, {"Fantastic", 5, "Fantastic"}};
    PanelWorld w;
    w.frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        w.click(c.button);
        EXPECT_EQ(w.world.qualityLevel(), c.level) << "in force before the next frame";
        EXPECT_EQ(w.store().getInt("Quality"), c.level);
        EXPECT_EQ(w.label("Quality State"), c.label);
    }
    // A level outside the three is stored and applied; the label stays.
    w.settings().SetQualityLevel(4);
    EXPECT_EQ(w.world.qualityLevel(), 4);
    EXPECT_EQ(w.store().getInt("Quality"), 4);
    // "Fantastic" is left over from the last button in the loop, so this expectation depends on
    // the order of the cases.
    EXPECT_EQ(w.label("Quality State"), "Fantastic");
}

TEST(SettingsPanel, TheChosenQualityIsInForceAtTheNextStart) {
    struct Case {
        const char* name;
        int stored; // -1: never chosen
        int level;
    };
    // A stored 0 must be applied as level 0, while a missing key leaves level 3. Treating 0 as
    // "not set" would break the first row.
    const Case cases[] = {{"Fastest", 0, 0}, {"Fantastic", 5, 5}, {"never chosen: the engine's own", -1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No panel is spawned, so restoring has to work from the store alone.
        SettingsWorld w;
        if (c.stored >= 0) w.world.prefs().setInt("Quality", c.stored);
        game::restoreStoredSettings(w.world);
        EXPECT_EQ(w.world.qualityLevel(), c.level);
    }
}

TEST(SettingsPanel, ResolutionButtonsStoreAndLabelButLeaveTheScreen) {
    struct Case {
        const char* button;
        int stored;
        const char* label;
    };
    // "Res 720" comes last on purpose for the check after the loop: the unlisted 600 is stored,
    // but the label must still read "720P".
    const Case cases[] = {{"Res 506", 506, "506"}, {"Res 1080", 1080, "1080P"}, {"Res 720", 720, "720P"}};
    PanelWorld w;
    w.frame();
    // A copy, not a reference, so the later comparison is with the size from before the clicks.
    const ScreenSettings before = w.world.screen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        w.click(c.button);
        EXPECT_EQ(w.store().getInt("Resolution"), c.stored);
        EXPECT_EQ(w.label("Resolution State"), c.label);
    }
    EXPECT_EQ(w.world.screen().width, before.width);
    EXPECT_EQ(w.world.screen().height, before.height);
    w.settings().SetResolution(600);
    EXPECT_EQ(w.store().getInt("Resolution"), 600);
    EXPECT_EQ(w.label("Resolution State"), "720P");
}

TEST(SettingsPanel, SlidersStoreTheViewDistanceAndSetTheVolumes) {
    PanelWorld w;
    w.frame();
    w.slider("View Distance").setValue(612);
    EXPECT_FLOAT_EQ(w.store().getFloat("ViewDistance"), 612);

    auto* audio = w.world.system<AudioSystem>();
    ASSERT_NE(audio, nullptr);
    EXPECT_FLOAT_EQ(w.slider("Music Volume").value(), 1) << "a volume never chosen is full";
    w.slider("Music Volume").setValue(0.25f);
    w.slider("Sound Volume").setValue(0.6f);
    EXPECT_FLOAT_EQ(w.store().getFloat("MusicVolume"), 0.25f);
    EXPECT_FLOAT_EQ(w.store().getFloat("SoundVolume"), 0.6f);
    EXPECT_FLOAT_EQ(audio->busVolume(AudioBus::Music), 0.25f);
    EXPECT_FLOAT_EQ(audio->busVolume(AudioBus::Sound), 0.6f);

    // A second world stands in for a restart. Only the music volume is stored, so the sound bus
    // must come up at its full volume of 1.
    SettingsWorld restarted;
    restarted.world.prefs().setFloat("MusicVolume", 0.25f);
    game::restoreStoredSettings(restarted.world);
    EXPECT_FLOAT_EQ(restarted.world.system<AudioSystem>()->busVolume(AudioBus::Music), 0.25f);
    EXPECT_FLOAT_EQ(restarted.world.system<AudioSystem>()->busVolume(AudioBus::Sound), 1);
}

TEST(SettingsPanel, BackReturnsToThePanelItWasOpenedFrom) {
    PanelWorld w(false);
    GameObject& pause = w.world.createObject("Pause Panel");
    w.settings().Open(&pause);
    EXPECT_FALSE(pause.activeSelf());
    EXPECT_TRUE(w.object(kPanel).activeSelf());
    w.click("Back");
    EXPECT_TRUE(pause.activeSelf());
    EXPECT_EQ(w.world.find(kPanel), nullptr) << "the settings panel is hidden again";
}

} // namespace

namespace {

// The object at `path` whether it is showing or not (lookups by path see active objects only).
GameObject* findEvenHidden(World& world, const std::string& path) {
    // For "CargoLevel/Canvas/PausePanel" the root is "CargoLevel" and the rest goes to findChild.
    // Without a slash the whole path names a root. The first root with a matching name settles the
    // result, even when the child is not found under it.
    const size_t slash = path.find('/');
    for (GameObject* root : world.rootObjects())
        if (root->name == path.substr(0, slash)) return slash == std::string::npos ? root : root->findChild(path.substr(slash + 1));
    return nullptr;
}

// The real scenes: the panel opens from their own buttons and gives back the screen it came from.
TEST(SettingsPanelInScenes, OpensFromTheMenuAndThePausePanelsAndReturnsThere) {
    struct Case {
        const char* scene;
        const char* opener; // the settings button
        const char* from;   // the panel it hides and gives back
        bool escape;        // closed with Escape rather than BACK
    };
    const Case cases[] = {
        {"MainMenu", "Canvas/Settings Button", "Canvas", false},
        {"MainMenu", "Canvas/Settings Button", "Canvas", true},
        {"truckgame 1", "Canvas/PausePanel/Settings Button", "Canvas/PausePanel", true},
        {"MainLevel", "CargoLevel/Canvas/PausePanel/Settings Button", "CargoLevel/Canvas/PausePanel", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + (c.escape ? ", Escape" : ", BACK"));
        SettingsWorld w;
        w.world.prefs().setInt("Loaded", 3); // the cargo scene plays on rather than reloading
        ASSERT_TRUE(w.world.loadSceneNow(c.scene));
        w.frame();
        GameObject* panel = findEvenHidden(w.world, c.from); // the pause panels start hidden
        ASSERT_NE(panel, nullptr);
        panel->setActive(true); // paused, or the menu showing
        w.frame();
        // The opener is looked up among active objects and, in the pause cases, sits inside the
        // panel. It would throw if the panel had not been activated first.
        invokeAll(w.component<Button>(c.opener).onClick, c.opener);
        w.frame();
        EXPECT_FALSE(panel->activeSelf());
        ASSERT_NE(w.world.find(kPanel), nullptr) << "the settings panel shows";
        if (c.escape) {
            // The key is held across one frame so that the game can see the press, then released
            // for the frame that follows.
            w.world.system<Input>()->injectKey(Key::Escape, true);
            w.frame();
            w.world.system<Input>()->injectKey(Key::Escape, false);
        } else {
            invokeAll(w.component<Button>(std::string(kPanel) + "/Back").onClick, "Back");
        }
        w.frame();
        EXPECT_EQ(w.world.find(kPanel), nullptr);
        EXPECT_TRUE(panel->activeSelf()) << "back where it was opened from";
    }
}

} // namespace
