/*
 * Drives the menu components one at a time in small worlds and checks what each leaves behind: the
 * active scene, the quit flag, stored preferences, the clock, the volume or which objects are
 * active. Most tests use a MenuWorld, whose scenes are empty, so the objects a component needs are
 * made by hand and its references assigned in code. Scene loads, start-up work and injected keys
 * show only after a frame, so tests act, step the world, then look. The MainUtility tests mostly
 * share a fixture that adds input and a camera.
 */
#include "engine/EngineSetup.h"
#include "engine/audio/AudioSetup.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/GameSetup.h"
#include "game/menus/LoadMenu.h"
#include "game/menus/MainMenu.h"
#include "game/menus/disableload.h"
#include "game/menus/loadingads.h"
#include "game/menus/mainmenu_component.h"
#include "game/menus/music.h"
#include "game/presentation/MainUtility.h"
#include "menu_world.h"
#include "support/RecordingBrowser.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace engine;

namespace {

using ObjectRef = Ref<GameObject>;

using menus_test::MenuWorld;

// ---------------------------------------------------------------- scene buttons

TEST(MenusMainMenu, ButtonsLoadTheirScenes) {
    // `press` adds the component to the world it is given and calls its handler; `scene` is the
    // name that must be active one frame later.
    struct Case {
        const char* what;
        std::function<void(MenuWorld&)> press;
        const char* scene;
    };
    // Play goes by build index, not by name. Indexes count from zero in the order MenuWorld lists
    // its scenes, so index 1 is "selecttruck", after "MainMenu" at 0.
    const Case cases[] = {
        {"mainmenu.Play (build index 1)", [](MenuWorld& m) { m.object("M").addComponent<game::mainmenu>().Play(); }, "selecttruck"},
        {"MainMenu.LoadLevel", [](MenuWorld& m) {
             // The overlay starts inactive and is checked straight after the call, before any
             // frame runs, so LoadLevel itself has to show it rather than the scene change.
             auto& menu = m.object("M").addComponent<game::MainMenu>();
             menu.Loading = ObjectRef(&m.object("Loading", false));
             menu.LoadLevel();
             EXPECT_TRUE(menu.Loading->activeSelf());
         }, "selecttruck"},
        {"LoadMenu.LoadN", [](MenuWorld& m) { m.object("M").addComponent<game::LoadMenu>().LoadN(); }, "selecttruck"},
        {"MainUtility.LoadLevel", [](MenuWorld& m) { m.object("M").addComponent<game::MainUtility>().LoadLevel("Level Selection"); }, "Level Selection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuWorld m;
        c.press(m);
        // A press only asks for the load. The name is still empty because MenuWorld loads no scene
        // of its own; the switch happens inside the next frame.
        EXPECT_EQ(m.world().activeSceneName(), "");
        m.world().frame(0.02f);
        EXPECT_EQ(m.world().activeSceneName(), c.scene);
    }
}

TEST(MenusMainMenu, ExitButtonsQuit) {
    // Two worlds, because the quit request belongs to the world: in a shared one the first Exit
    // would satisfy both checks.
    MenuWorld a, b;
    a.object("M").addComponent<game::MainMenu>().Exit();
    b.object("U").addComponent<game::MainUtility>().Exit();
    EXPECT_TRUE(a.world().quitRequested());
    EXPECT_TRUE(b.world().quitRequested());
}

TEST(MenusMainMenu, StartRestoresVolumeAndTimeLeftStoppedByAPausedPlayScene) {
    MenuWorld m;
    // Both values are zero before the component exists, so only its start-up, which runs in the
    // frame below, can bring them back to 1.
    m.world().time().setTimeScale(0);
    m.world().setMasterVolume(0);
    m.object("M").addComponent<game::mainmenu>();
    m.world().frame(0.02f);
    EXPECT_FLOAT_EQ(m.world().time().timeScale(), 1);
    EXPECT_FLOAT_EQ(m.world().masterVolume(), 1);
}

// ---------------------------------------------------------------- store link

TEST(MenusMainMenu, StoreLinkIsBuiltFromDeploymentSettingsOnly) {
    // An empty `url` means that no link is built at all, as opposed to a link with an empty id.
    struct Case {
        const char* host;
        const char* id;
        std::optional<std::string> url;
    };
    // The id is percent-encoded byte by byte: the space becomes %20, & %26, = %3D, / %2F, and é
    // its two UTF-8 bytes, %C3%A9. A numeric port stays in the link. A host with a path or a user
    // part, or with a port that is empty or not a number, gives no link.
    const Case cases[] = {
        {"", "anything", std::nullopt}, // no built-in store
        {"store.example.com", "", "https://store.example.com/store/apps/developer?id="},
        {"store.example.com:8443", "Dev Name&x=1/é", "https://store.example.com:8443/store/apps/developer?id=Dev%20Name%26x%3D1%2F%C3%A9"},
        {"evil.example/path", "x", std::nullopt},
        {"user@evil.example", "x", std::nullopt},
        {"javascript:alert(1)", "x", std::nullopt},
        {"host:", "x", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(game::developerPageUrl({c.host, c.id}), c.url) << c.host;
}

// What the store button hands to the browser, watched at the browser itself.
TEST(MenusMainMenu, StoreButtonOpensTheDeveloperPageOnlyWhenAStoreIsConfigured) {
    // `opened` lists the addresses the browser must have received, in order; an empty list means
    // it was never called.
    struct Case {
        const char* host; // nullptr: not set at all
        const char* id;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {nullptr, "dev", {}},
        {"", "dev", {}},
        {"bad..host", "dev", {}},
        {"store.example.com", "Dev Name", {"https://store.example.com/store/apps/developer?id=Dev%20Name"}},
    };
    // Copies the value into a string, since the pointer from getenv may not survive the setenv
    // calls that follow. An unset variable is kept apart from an empty one.
    auto remember = [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    // No value means the variable was absent, so it is removed rather than set to an empty string.
    auto restore = [](const char* name, const std::optional<std::string>& value) {
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    };
    // The environment belongs to the whole process, so both variables are put back after the loop
    // for the tests that run later. The loop uses EXPECT and not ASSERT, which would return early
    // and skip that.
    const auto savedHost = remember("HAULROAD_STORE_HOST"), savedId = remember("HAULROAD_DEVELOPER_ID");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host ? c.host : "(unset)");
        restore("HAULROAD_STORE_HOST", c.host ? std::optional<std::string>(c.host) : std::nullopt);
        setenv("HAULROAD_DEVELOPER_ID", c.id, 1);
        // Built after the variables are set, so this case's settings are in place whether they are
        // read at start-up or on the press.
        MenuWorld m;
        auto& browser = testsupport::RecordingBrowser::installIn(m.world());
        m.object("M").addComponent<game::mainmenu>().more();
        EXPECT_EQ(browser.opened, c.opened);
    }
    restore("HAULROAD_STORE_HOST", savedHost);
    restore("HAULROAD_DEVELOPER_ID", savedId);
}

// ---------------------------------------------------------------- overlays

TEST(MenusLoadingOverlays, LoadingadsRestartsTimeThenHidesAfterSixSecondsAndLetsTheSoundIn) {
    MenuWorld m;
    m.world().time().setTimeScale(0);
    GameObject& overlay = m.object("Overlay");
    GameObject& sound = m.object("Sound", false);
    overlay.addComponent<game::loadingads>().sound = ObjectRef(&sound);
    m.world().frame(0.02f);
    EXPECT_FLOAT_EQ(m.world().time().timeScale(), 1);
    // With the first frame this makes about 5.92 s, just short of six. The 0.2 s run further down
    // takes it to about 6.12 s, so the two checks close in on the limit from both sides.
    m.run(5.9f);
    EXPECT_TRUE(overlay.activeSelf());
    EXPECT_FALSE(sound.activeSelf());
    m.run(0.2f);
    EXPECT_FALSE(overlay.activeSelf());
    EXPECT_TRUE(sound.activeSelf());
}

TEST(MenusLoadingOverlays, DisableloadWaitsOnGameTimeWithoutRestartingIt) {
    MenuWorld m;
    m.world().time().setTimeScale(0);
    GameObject& overlay = m.object("Overlay");
    overlay.addComponent<game::disableload>();
    // Twenty frames pass, but at time scale 0 they add no game time, so the wait makes no
    // progress.
    m.run(1.0f);
    EXPECT_TRUE(overlay.activeSelf()); // stopped time holds it
    m.world().time().setTimeScale(1);
    // Two frames of 0.05 s are not enough to hide the overlay; two more are. The wait therefore
    // ends somewhere between 0.1 and 0.2 s of game time.
    m.run(0.1f);
    EXPECT_TRUE(overlay.activeSelf());
    m.run(0.1f);
    EXPECT_FALSE(overlay.activeSelf());
}

// ---------------------------------------------------------------- music

TEST(MenusMusic, EachPressPlaysTheNextTrackAloneStartingWithTheSecond) {
    World world; // real content: the synthesised music clips
    installAudio(world, EngineConfig{});
    GameObject& player = world.createObject("Music");
    auto& switcher = player.addComponent<game::music>();
    std::array<AudioSource*, 4> tracks{};
    // Pointers to the switcher's four separate fields, so that the loop can fill them by index.
    std::array<Ref<AudioSource>*, 4> fields = {&switcher.a1, &switcher.a2, &switcher.a3, &switcher.a4};
    for (int i = 0; i < 4; ++i) {
        tracks[i] = &world.createObject("Track " + std::to_string(i + 1)).addComponent<AudioSource>();
        tracks[i]->clip = world.assets().get<AudioClip>("music" + std::to_string(i + 1));
        // A looping track cannot run out by itself, so whether it plays depends on the switcher
        // alone.
        tracks[i]->loop = true;
        ASSERT_NE(tracks[i]->clip, nullptr);
        *fields[i] = Ref<AudioSource>(tracks[i]);
    }
    tracks[0]->play(); // the scene's first track
    // Tracks count from zero here. The first press goes to 1, the fourth wraps from 3 to 0, and
    // the fifth shows that the cycle carries on after the wrap.
    for (int expected : {1, 2, 3, 0, 1}) {
        switcher.changemusic();
        world.frame(0.02f);
        EXPECT_EQ(switcher.i, expected);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(tracks[i]->isPlaying(), i == expected) << "press to " << expected << ", track " << i;
    }
}

// ---------------------------------------------------------------- MainUtility

struct Utility {
    // Must stay the first member: `input` is initialised from this world, and members are
    // initialised in the order they are declared.
    MenuWorld menu;
    Input& input = menu.world().addSystem(std::make_unique<Input>(false));
    Camera* camera = nullptr;

    // The camera is made before any utility, so that one is there to receive the aspect ratio when
    // the utility wakes.
    Utility() { camera = &menu.object("Main Camera").addComponent<Camera>(); }
    // Each call adds one more utility and leaves earlier ones in the world. Tests that press keys
    // make their second one only after the last press.
    game::MainUtility& create(int startingScore = 1400) {
        // Fields are scene data, set before the component wakes.
        menu.world().suspendLifecycle();
        auto& utility = menu.object("Utility").addComponent<game::MainUtility>();
        utility.startingScore = startingScore;
        menu.world().resumeLifecycle();
        return utility;
    }
    // One frame with the key down and one with it up. Without the release, a second call would
    // look like the same key still held and not like a new press.
    void press(Key key) {
        input.injectKey(key, true);
        menu.world().frame(0.02f);
        input.injectKey(key, false);
        menu.world().frame(0.02f);
    }
    PreferenceStore& prefs() { return menu.world().prefs(); }
};

// Checks eight keys in all: six flags at 3, the view distance and the coins. The count in the
// clear-all test builds on this.
void expectFirstRunDefaults(PreferenceStore& prefs, int coins) {
    for (const char* flag : {"FirstRun", "Level0", "AmbientSound", "Sea", "Truck0", "ColorGrading"})
        EXPECT_EQ(prefs.getInt(flag), 3) << flag;
    EXPECT_FLOAT_EQ(prefs.getFloat("ViewDistance"), 430.0f);
    EXPECT_EQ(prefs.getInt("Coins"), coins);
}

TEST(MenusMainUtility, CreationSetsTheMenuScreenAndWritesFirstRunDefaultsOnce) {
    Utility u;
    game::MainUtility& utility = u.create();
    EXPECT_EQ(u.menu.world().screen().width, 1280);
    EXPECT_EQ(u.menu.world().screen().height, 720);
    EXPECT_TRUE(u.menu.world().screen().fullScreen);
    EXPECT_FLOAT_EQ(u.camera->aspect, 16.0f / 9.0f);
    expectFirstRunDefaults(u.prefs(), 1400);
    (void)utility;

    // Later creations find "FirstRun" at 3 and leave the player's state alone.
    u.prefs().setInt("Coins", 25);
    // A missing key shows whether the defaults are written again. The 25 coins do the same, as
    // they match neither starting score, 1400 or 900.
    u.prefs().deleteKey("Level0");
    u.create(900);
    EXPECT_EQ(u.prefs().getInt("Coins"), 25);
    EXPECT_FALSE(u.prefs().hasKey("Level0"));
}

TEST(MenusMainUtility, OnlyThreeCountsAsFirstRunDone) {
    Utility u;
    // Being present and non-zero is not enough: at 1 the whole set of defaults is still written,
    // and the flag itself ends at 3.
    u.prefs().setInt("FirstRun", 1);
    u.create(500);
    expectFirstRunDefaults(u.prefs(), 500);
}

TEST(MenusMainUtility, SceneResolutionIsAppliedAndNoCameraIsFine) {
    // A bare MenuWorld, because the Utility fixture would add the camera this test has to do
    // without.
    MenuWorld m;
    m.world().suspendLifecycle();
    auto& utility = m.object("Utility").addComponent<game::MainUtility>();
    utility.xResolution = 900;
    utility.yResolution = 506;
    m.world().resumeLifecycle();
    EXPECT_EQ(m.world().screen().width, 900);
    EXPECT_EQ(m.world().screen().height, 506);
    EXPECT_EQ(m.world().prefs().getInt("FirstRun"), 3); // the set-up went on past the missing camera
}

TEST(MenusMainUtility, ClearAllKeyEmptiesTheStoreAndTheNextCreationRestoresTheDefaults) {
    Utility u;
    auto& notice = u.menu.object("Notice", false).addComponent<Text>();
    u.create(1400).confirmText = Ref<Text>(&notice);
    u.prefs().setString("levelslide2", "unlocked");
    u.prefs().setFloat("Minutes0", 3);
    LogCapture log;
    u.press(Key::H); // asks first, on screen
    EXPECT_TRUE(u.prefs().hasKey("Coins"));
    EXPECT_TRUE(notice.gameObject().activeSelf());
    EXPECT_NE(notice.text.find("H again"), std::string::npos) << notice.text;
    u.press(Key::H);
    for (const char* key : {"FirstRun", "Coins", "Level0", "Truck0", "levelslide2", "Minutes0", "ViewDistance"})
        EXPECT_FALSE(u.prefs().hasKey(key)) << key;
    // The log line below counts ten keys: the eight first-run defaults plus "levelslide2" and
    // "Minutes0" set above.
    EXPECT_FALSE(notice.gameObject().activeSelf());
    // The log line names what went.
    EXPECT_EQ(log.count("deleteAll removed 10 keys"), 1u);
    for (const char* key : {"Coins", "FirstRun", "levelslide2", "Minutes0"}) EXPECT_EQ(log.count(key), 1u) << key;

    // "FirstRun" went with the rest, so this creation counts as a first run and takes its own
    // starting score.
    u.create(2000);
    expectFirstRunDefaults(u.prefs(), 2000);
}

TEST(MenusMainUtility, AnUnansweredClearAllKeyLapsesAfterTwoSeconds) {
    Utility u;
    u.create(1400);
    u.press(Key::H);
    // Runs past the two-second window, so the next press asks anew. The later wait of 1.0 s stays
    // inside the new window, which makes the third press the answer.
    u.menu.run(2.1f);
    u.press(Key::H); // a fresh ask, not the answer
    EXPECT_EQ(u.prefs().getInt("Coins"), 1400);
    u.menu.run(1.0f);
    u.press(Key::H);
    EXPECT_FALSE(u.prefs().hasKey("Coins"));
}

TEST(MenusMainUtility, EachPressOfEAddsFourteenThousandCoins) {
    Utility u;
    u.create(1400);
    u.press(Key::E);
    EXPECT_EQ(u.prefs().getInt("Coins"), 15400);
    u.press(Key::E);
    EXPECT_EQ(u.prefs().getInt("Coins"), 29400);
    // The key stays down for ten frames yet adds 14000 only once: 29400 becomes 43400.
    u.input.injectKey(Key::E, true);
    u.menu.run(0.5f); // held, not pressed again
    EXPECT_EQ(u.prefs().getInt("Coins"), 43400);
}

TEST(MenusMainUtility, ObjectHandlersSwitchTheirTarget) {
    Utility u;
    auto& utility = u.create();
    GameObject& target = u.menu.object("Panel", false);
    // The handlers act at once; no frame runs between a call and its check.
    utility.SetTrue(&target);
    EXPECT_TRUE(target.activeSelf());
    utility.SetFalse(&target);
    EXPECT_FALSE(target.activeSelf());
    utility.ToggleObject(&target);
    EXPECT_TRUE(target.activeSelf());
    utility.ToggleObject(&target);
    EXPECT_FALSE(target.activeSelf());
    EXPECT_THROW(utility.SetTrue(nullptr), MissingReference);
}

} // namespace
