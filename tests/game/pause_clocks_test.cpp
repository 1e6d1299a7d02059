/*
 * Checks what pausing does to a cargo run, and how three clocks turn game time into text. Pausing
 * works through the world's time scale: at 0 the fuel, the run clock and the coin save stand still
 * although frames go on, and leaving the panel sets it back to 1. The count-up clocks measure from
 * their own start, while the countdown takes each frame's time off its timer and stops time itself
 * once it is up.
 */
#include "cargo_world.h"

#include "game/route/Pause.h"
#include "game/route/TimerUp.h"
#include "game/route/time_component.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace cargo_test;

namespace {

namespace saved = game::saved_state;

// The pause panel of a cargo run, wired as the play scene wires it.
struct PausedRun {
    // Hides the panel and wires the references before the first frame, so the components start
    // with the panel closed and their targets in place.
    explicit PausedRun(int coins) : scene(coins) {
        panel.setActive(false);
        pause.PauseMenu = Ref<GameObject>(&panel);
        pause.ScoreText = Ref<Text>(&score);
        scene.world().frame(0);
    }
    // Must stay the first member: the ones below create their objects in its world as they are
    // initialised.
    CargoScene scene;
    GameObject& panel = scene.world().createObject("Pause panel");
    Text& score = scene.world().createObject("Pause score").addComponent<Text>();
    game::Pause& pause = scene.world().createObject("Pause").addComponent<game::Pause>();
};

// ---------------------------------------------------------------- pause

TEST(CargoPause, SetPauseShowsTheBalanceOpensThePanelAndStopsTimeButNotSound) {
    for (int coins : {0, 1234}) {
        SCOPED_TRACE(coins);
        PausedRun run(coins);
        // Half volume shows up both mistakes, muting the sound and resetting it to full.
        run.scene.world().setMasterVolume(0.5f);
        run.pause.SetPause();
        EXPECT_EQ(run.score.text, std::to_string(coins));
        EXPECT_TRUE(run.panel.activeSelf());
        EXPECT_FLOAT_EQ(run.scene.world().time().timeScale(), 0);
        EXPECT_FLOAT_EQ(run.scene.world().masterVolume(), 0.5f);
    }
}

TEST(CargoPause, WhilePausedNeitherFuelNorClockNorCoinSaveMoves) {
    PausedRun run(300);
    CargoScene& scene = run.scene;
    scene.advanceTo(2);
    // These 7 coins are in the run but not yet stored when the pause begins. The stored balance
    // therefore stays at 300 throughout the pause and becomes 307 once game time moves on to
    // second 3: the save is held back, not lost.
    scene.run().AddScore(7);
    const int fuel = scene.run().TotalFuel;
    const std::string clock = scene.timerText().text;
    run.pause.SetPause();
    scene.frames(600); // about 19 s of real time
    EXPECT_EQ(scene.run().TotalFuel, fuel);
    EXPECT_EQ(scene.timerText().text, clock);
    EXPECT_EQ(scene.storedCoins(), 300);
    run.pause.Resume();
    scene.advanceTo(3);
    EXPECT_EQ(scene.storedCoins(), 307);
}

TEST(CargoPause, EachWayOutOfAPausedPanelRestoresTimeFirst) {
    struct Case {
        const char* name;
        std::function<void(game::Pause&)> press;
        const char* scene; // loaded afterwards; null: none
        // Read just when no scene is loaded, because a load destroys the panel.
        bool panelShown;
    };
    const Case cases[] = {
        {"resume", [](game::Pause& p) { p.Resume(); }, nullptr, false},
        {"retry", [](game::Pause& p) { p.Retry(); }, kPlayScene, false},
        {"exit", [](game::Pause& p) { p.Exit(kMenuScene); }, kMenuScene, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PausedRun run(50);
        World& world = run.scene.world();
        // Resume must therefore give normal speed, and not the slowed value that was in force
        // before the pause.
        world.time().setTimeScale(0.4343f); // as after the fuel ran out
        world.setMasterVolume(0.25f);
        run.pause.SetPause();
        // Counted after SetPause(), so the difference is due to the button alone.
        const uint64_t loads = world.sceneLoadCount();
        // The Ref tests false once its object is destroyed, whereas the plain reference run.panel
        // would dangle after a load.
        const Ref<GameObject> panel(&run.panel);
        c.press(run.pause);
        // Read before the next frame, so the press itself has to restore the time scale. Otherwise
        // a newly loaded scene could begin frozen.
        EXPECT_FLOAT_EQ(world.time().timeScale(), 1);
        world.frame(0.02f);
        EXPECT_FLOAT_EQ(world.masterVolume(), 0.25f);
        if (c.scene) {
            EXPECT_EQ(world.sceneLoadCount(), loads + 1);
            EXPECT_EQ(world.activeSceneName(), c.scene);
            EXPECT_FALSE(panel) << "the old scene is gone";
        } else {
            EXPECT_EQ(world.sceneLoadCount(), loads);
            EXPECT_EQ(panel->activeSelf(), c.panelShown);
        }
    }
}

TEST(CargoPause, WithoutACargoRunThePanelStillPauses) {
    // A bare world with no cargo run has no balance to show, so the score text must keep what it
    // had while the panel and the time scale behave as usual.
    World world;
    GameObject& panel = world.createObject("Pause panel");
    panel.setActive(false);
    Text& score = world.createObject("Pause score").addComponent<Text>();
    score.text = "as the scene set it";
    auto& pause = world.createObject("Pause").addComponent<game::Pause>();
    pause.PauseMenu = Ref<GameObject>(&panel);
    pause.ScoreText = Ref<Text>(&score);
    pause.SetPause();
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_FLOAT_EQ(world.time().timeScale(), 0);
    EXPECT_EQ(score.text, "as the scene set it");
}

// ---------------------------------------------------------------- clocks

TEST(UpClocks, TheRunClockAndTimerUpShowMinutesAndSecondsOfGameTimeSinceTheirOwnStart) {
    struct Reading {
        double at; // seconds since the clocks started
        const char* text;
        float minutes, seconds;
    };
    // The times must ascend, since one scene plays through them all. 59.9 shows 59 because part
    // seconds are dropped, and 6000 s shows 100:00 because minutes run on without turning into
    // hours.
    const Reading readings[] = {
        {0, "00:00", 0, 0},  {59.9, "00:59", 0, 59}, {60, "01:00", 1, 0},
        {65, "01:05", 1, 5}, {3600, "60:00", 60, 0}, {6000, "100:00", 100, 0},
    };
    CargoScene scene(0, false);
    game::ItemManager& run = scene.run();
    run.FualInterval = 1e6f; // the fuel plays no part here
    // Keeps the run's clock from starting at the first frame. It is switched on at 2 s, when the
    // Timer is created, so a clock that counted from the start of the game would read 2 s too
    // much.
    run.gameObject().setActive(false);
    scene.world().frame(0);
    scene.advanceTo(2); // both clocks start 2 s into the game
    run.gameObject().setActive(true);
    Text& display = scene.world().createObject("Display").addComponent<Text>();
    auto& timer = scene.world().createObject("Timer").addComponent<game::TimerUp>();
    timer.textField = Ref<Text>(&display);
    // Starts both clocks at the same instant, as a zero-length frame adds no game time.
    scene.world().frame(0);
    for (const Reading& r : readings) {
        SCOPED_TRACE(r.text);
        scene.advanceTo(2 + r.at, 1.0f / 4);
        EXPECT_EQ(display.text, r.text);
        EXPECT_FLOAT_EQ(timer.minutes, r.minutes);
        EXPECT_FLOAT_EQ(timer.seconds, r.seconds);
        EXPECT_EQ(scene.timerText().text, r.text);
        EXPECT_FLOAT_EQ(run.minutes, r.minutes);
        EXPECT_FLOAT_EQ(run.seconds, r.seconds);
    }
}

struct CountdownCase {
    float timer;       // before the frame
    float frame;       // seconds of game time the frame takes
    const char* text;  // "-": left as it was
    Color color;       // white: left as it was
    bool timeUp;
};

TEST(Countdown, BandsColourTheWholeSecondsAndBelowOneTimeIsUp) {
    const Color white = Color::white();
    // The bands leave out their limits: above 10 is green, between 5 and 10 yellow, below 5 but
    // above 0 red, so exactly 10, 5 or 0 sets no colour. The number is rounded to the nearest
    // second, as 59.75 shows "60" and 7.25 shows "7". All values are multiples of 1/8, which float
    // holds exactly, so the limits are truly hit.
    const CountdownCase cases[] = {
        {60, 0.25f, "60", Color::green(), false},    // 59.75
        {10.25f, 0.25f, "-", white, false},          // exactly 10
        {7.5f, 0.25f, "7", Color::yellow(), false},  // 7.25
        {5.25f, 0.25f, "-", white, false},           // exactly 5
        {4.5f, 0.25f, "4", Color::red(), false},     // 4.25
        {1.25f, 0.25f, "1", Color::red(), false},    // exactly 1: not yet up
        {1.125f, 0.25f, "Time Up", Color::red(), true}, // 0.875
        {0.25f, 0.25f, "Time Up", white, true},      // 0: no band
    };
    for (const CountdownCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.timer << " - " << c.frame);
        World world;
        Text& label = world.createObject("Countdown text").addComponent<Text>();
        // "-" and white are values the bands never produce, so an untouched label can be
        // recognised.
        label.text = "-";
        label.color = white;
        auto& countdown = world.createObject("Countdown").addComponent<game::time>();
        countdown.tme = Ref<Text>(&label);
        countdown.timer = c.timer;
        world.frame(c.frame);
        EXPECT_FLOAT_EQ(countdown.timer, c.timer - c.frame);
        EXPECT_EQ(label.text, c.text);
        EXPECT_EQ(label.color, c.color);
        EXPECT_FLOAT_EQ(world.time().timeScale(), c.timeUp ? 0 : 1);
        EXPECT_FLOAT_EQ(world.masterVolume(), c.timeUp ? 0 : 1);
        if (c.timeUp) {
            // Held there: every frame repeats it.
            world.setMasterVolume(1);
            // The time scale is already 0 here, yet the component must still update and mute the
            // volume that was just turned up again.
            world.frame(0.1f);
            EXPECT_FLOAT_EQ(world.masterVolume(), 0);
            EXPECT_EQ(label.text, "Time Up");
        }
    }
}

TEST(Countdown, FromSixtyTheBandsFollowOneAnotherUntilTimeIsUp) {
    World world;
    Text& label = world.createObject("Countdown text").addComponent<Text>();
    // The timer is not set, so this run starts from the component's own default.
    auto& countdown = world.createObject("Countdown").addComponent<game::time>();
    countdown.tme = Ref<Text>(&label);
    std::string sequence; // one letter per change of colour
    // No band uses this colour, so the first one shown counts as a change and is recorded.
    Color last = Color::clear();
    // Ends when the countdown stops time. The cap of 2000 frames, 100 s at 0.05 s each, keeps a
    // countdown that never ends from hanging the test.
    for (int i = 0; i < 2000 && world.time().timeScale() > 0; ++i) {
        world.frame(0.05f);
        if (label.color == last) continue;
        last = label.color;
        // A colour outside the three bands adds "?", which makes the comparison below fail.
        sequence += label.color == Color::green() ? 'g' : label.color == Color::yellow() ? 'y' : label.color == Color::red() ? 'r' : '?';
    }
    EXPECT_EQ(sequence, "gyr");
    EXPECT_EQ(label.text, "Time Up");
    EXPECT_LT(countdown.timer, 1);
    // With steps of 0.05 the first value below 1 is about 0.95 or more. The looser limit leaves
    // room for rounding errors that build up over the many subtractions.
    EXPECT_GT(countdown.timer, 0.9f);
}

} // namespace
