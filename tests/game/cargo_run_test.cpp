/*
 * Checks the coins, fuel and best times kept by game::ItemManager, and that the run's components
 * load from scene data. Most tests build a CargoScene, run one frame of zero length so that
 * everything starts at game time 0, then move the clock to a chosen instant and compare texts,
 * panels and stored preferences. Values that must be there at start are set before that first
 * frame. The best-time tests run no frames: they set the minutes and seconds and call the methods
 * directly. The last test builds its own World over temporary content.
 */
#include "cargo_world.h"

#include "engine/core/Log.h"
#include "game/cargo/AwardTrigger.h"
#include "game/cargo/FinishTrigger.h"
#include "game/cargo/Item.h"
#include "game/cargo/ItemTrigger.h"
#include "game/route/Pause.h"
#include "game/route/time_component.h"
#include "game/vehicle/TruckController.h"
#include "game/vehicle/VehicleController2017.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace cargo_test;

namespace {

namespace saved = game::saved_state;

// ---------------------------------------------------------------- coins

TEST(CargoRunCoins, StartTakesTheStoredBalanceAndEveryThreeSecondsWritesItBack) {
    CargoScene scene(1400);
    scene.world().frame(0); // start at game time 0
    EXPECT_EQ(scene.run().TotalScore, 1400);
    EXPECT_EQ(scene.scoreText().text, "1400");
    EXPECT_FLOAT_EQ(scene.gauge().value(), 100);

    scene.advanceTo(1);
    scene.run().AddScore(25);
    EXPECT_EQ(scene.scoreText().text, "1425");
    // Just short of the save. Fractions such as 1/32 are exact in binary, so these instants carry
    // no rounding error.
    scene.advanceTo(3 - 1.0 / 32);
    EXPECT_EQ(scene.storedCoins(), 1400); // nothing written between saves
    scene.advanceTo(3);
    EXPECT_EQ(scene.storedCoins(), 1425);

    // A second round shows that the save repeats and writes the whole balance: 1425 + 5 is 1430 at
    // 6 s.
    scene.run().AddScore(5);
    scene.advanceTo(6);
    EXPECT_EQ(scene.storedCoins(), 1430);
}

// ---------------------------------------------------------------- fuel

TEST(CargoRunFuel, WithTheDefaultsTheGaugeEmptiesAfterThirtySecondsAndTheFuelRunsOutAtThirtyPointThree) {
    CargoScene scene;
    scene.world().frame(0);
    // Millisecond frames: every 0.3 s wait ends on its 300th frame.
    auto burn = [&](int frames) { scene.frames(frames, 0.001f); };
    // 299 frames are 0.299 s, one short of the first wait's end, so no unit may be gone yet.
    burn(299);
    EXPECT_EQ(scene.run().TotalFuel, 100);
    burn(1);
    EXPECT_EQ(scene.run().TotalFuel, 99);
    EXPECT_EQ(scene.fuelText().text, "99");
    // 99 waits of 300 frames. With the first wait that makes 100 units in 30 s.
    burn(29700); // 30 s: the hundredth unit
    EXPECT_EQ(scene.run().TotalFuel, 0);
    EXPECT_EQ(scene.fuelText().text, "0");
    // A count of 0 is not yet out of fuel. One more whole wait has to pass, and the panel opens
    // when the count drops to -1.
    burn(299);
    EXPECT_FALSE(scene.outOfFuelPanel().activeSelf());
    EXPECT_FLOAT_EQ(scene.world().time().timeScale(), 1);
    burn(1); // 30.3 s
    EXPECT_EQ(scene.run().TotalFuel, -1);
    EXPECT_TRUE(scene.outOfFuelPanel().activeSelf());
    EXPECT_EQ(scene.fuelText().text, "0") << "the gauge's own minimum, not the fuel count";
}

TEST(CargoRunFuel, ANewIntervalAppliesFromTheNextWait) {
    CargoScene scene;
    scene.run().FualInterval = 0.25f;
    scene.world().frame(0);
    scene.advanceTo(0.125);
    // Changed halfway through the first wait. That wait still ends at 0.25 s, and the next one
    // takes the new 0.5 s and ends at 0.75 s.
    scene.run().FualInterval = 0.5f; // as the upgrade loader sets it at start
    scene.advanceTo(0.25);
    EXPECT_EQ(scene.run().TotalFuel, 99) << "the wait in progress keeps its length";
    scene.advanceTo(0.75 - 1.0 / 32);
    EXPECT_EQ(scene.run().TotalFuel, 99);
    scene.advanceTo(0.75);
    EXPECT_EQ(scene.run().TotalFuel, 98);
}

TEST(CargoRunFuel, RunningOutShowsThePanelWritesTheBalanceOnceStopsTheTruckAndSlowsTime) {
    enum class Truck { Plain, Upgradable, None };
    // The case without a truck shows that running out needs no player object in the scene.
    for (Truck truck : {Truck::Plain, Truck::Upgradable, Truck::None}) {
        SCOPED_TRACE(static_cast<int>(truck));
        CargoScene scene(500);
        // At most one of the two pointers is set, and the checks at the end use them to tell which
        // truck this case has.
        game::TruckController* plain = nullptr;
        game::VehicleController2017* upgradable = nullptr;
        if (truck != Truck::None) {
            GameObject& player = scene.body("Truck", "Player", {0, 0, 0});
            // Only their control flag matters here; they do not drive.
            if (truck == Truck::Plain) plain = &player.addComponent<game::TruckController>();
            else upgradable = &player.addComponent<game::VehicleController2017>();
            for (Component* c : {static_cast<Component*>(plain), static_cast<Component*>(upgradable)})
                if (c) c->setEnabled(false);
            // Set to true first, so that a change to false, or the lack of one, can be seen.
            if (plain) plain->canControl = true;
            if (upgradable) upgradable->canControl = true;
        }
        // One unit and quarter-second waits: the count goes from 1 to 0 at 0.25 s and to -1 at 0.5
        // s, which is when the fuel runs out.
        scene.run().TotalFuel = 1;
        scene.run().FualInterval = 0.25f;
        scene.world().frame(0);
        // Raises only the running balance to 520. The stored one stays at 500 until the fuel runs
        // out, well before the first regular save at 3 s.
        scene.run().AddScore(20);

        scene.advanceTo(0.5 - 1.0 / 32);
        EXPECT_FALSE(scene.outOfFuelPanel().activeSelf());
        EXPECT_EQ(scene.storedCoins(), 500);
        scene.advanceTo(0.5);
        EXPECT_TRUE(scene.outOfFuelPanel().activeSelf());
        EXPECT_EQ(scene.finishMenuText().text, "520");
        // The balance began as the stored 500: it is written as it stands, not added to them.
        EXPECT_EQ(scene.storedCoins(), 520);
        EXPECT_FLOAT_EQ(scene.world().time().timeScale(), 0.4343f);
        if (plain) {
            EXPECT_FALSE(plain->canControl);
        }
        if (upgradable) {
            EXPECT_TRUE(upgradable->canControl) << "only the plain drive model is stopped here";
        }

        // The fuel sequence has ended; the clock and the coin save go on.
        scene.run().AddScore(5);
        // Advances in game time, so the regular save at 3 s comes due and writes 520 + 5. Many
        // quarter-second waits would fit in here, yet the count must stay at -1.
        scene.advanceTo(3);
        EXPECT_EQ(scene.run().TotalFuel, -1);
        EXPECT_EQ(scene.storedCoins(), 525);
        EXPECT_EQ(scene.timerText().text, "00:03");
    }
}

// ---------------------------------------------------------------- best time

struct BestTimeCase {
    const char* name;
    std::optional<int> firstFlag; // the stored "First" + id; none: absent
    // The time stored before the run. It counts only when firstFlag is 3.
    float storedMinutes, storedSeconds;
    float minutes, seconds; // this run
    // What must be stored afterwards: this run's time if it won, else the earlier one.
    float keptMinutes, keptSeconds;
    const char* bestText;
};

TEST(CargoRunBestTime, OnlyAFirstOrAStrictlyShorterTimeIsStored) {
    // Minutes decide before seconds: 1:45 beats 2:30 although 45 is more than 30. In the first row
    // the stored 0:02 is shorter than 3:07 but loses, because no flag says that it is a real time.
    // An equal time changes nothing that can be seen.
    const BestTimeCase cases[] = {
        {"first finish, whatever was stored", std::nullopt, 0, 2, 3, 7, 3, 7, "03:07"},
        {"a flag other than 3 counts as none", 1, 1, 0, 2, 0, 2, 0, "02:00"},
        {"same minute, fewer seconds", 3, 1, 10, 1, 5, 1, 5, "01:05"},
        {"fewer minutes", 3, 2, 0, 1, 59, 1, 59, "01:59"},
        {"fewer minutes, more seconds", 3, 2, 30, 1, 45, 1, 45, "01:45"},
        {"equal", 3, 1, 5, 1, 5, 1, 5, "01:05"},
        {"same minute, more seconds", 3, 1, 5, 1, 30, 1, 5, "01:05"},
        {"more minutes", 3, 1, 5, 2, 0, 1, 5, "01:05"},
        {"long", 3, 120, 0, 100, 9, 100, 9, "100:09"},
    };
    for (const BestTimeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CargoScene scene;
        PreferenceStore& prefs = scene.prefs();
        // An id other than 0, so that keys built without reading "LevelID" would be noticed.
        prefs.setInt(saved::kLevelID, 4);
        if (c.firstFlag) prefs.setInt(saved::firstKey(4), *c.firstFlag);
        prefs.setFloat(saved::minutesKey(4), c.storedMinutes);
        prefs.setFloat(saved::secondsKey(4), c.storedSeconds);
        game::ItemManager& run = scene.run();
        run.minutes = c.minutes; // as the clock left them at the finish
        run.seconds = c.seconds;
        run.SaveBestTime();
        EXPECT_FLOAT_EQ(prefs.getFloat(saved::minutesKey(4)), c.keptMinutes);
        EXPECT_FLOAT_EQ(prefs.getFloat(saved::secondsKey(4)), c.keptSeconds);
        // The flag must be 3 after every row, also where the earlier time was kept.
        EXPECT_EQ(prefs.getInt(saved::firstKey(4)), 3);
        EXPECT_EQ(run.ReadBestTime(), c.bestText);
        EXPECT_FALSE(prefs.hasKey(saved::firstKey(0))) << "the keys follow \"LevelID\"";
    }
}

TEST(CargoRunBestTime, TextsOfALevelWithoutATimeAndOfThisRun) {
    CargoScene scene;
    scene.prefs().setInt(saved::kLevelID, 1);
    // No time keys exist for this level, and the text falls back to zeros.
    EXPECT_EQ(scene.run().ReadBestTime(), "00:00");
    scene.run().minutes = 12;
    scene.run().seconds = 45;
    EXPECT_EQ(scene.run().ReadCurrentTIme(), "12:45");
    // One-digit values are padded to two places, in the minutes as well as the seconds.
    scene.run().minutes = 3;
    scene.run().seconds = 7;
    EXPECT_EQ(scene.run().ReadCurrentTIme(), "03:07");
}

// ---------------------------------------------------------------- scene data

TEST(CargoSceneData, TheRunAndItsPanelsLoadFromASceneWithTheirFields) {
    testsupport::TempContent content{{kPlayScene, kMenuScene}};
    content.scene(kMenuScene, R"({"objects": []})");
    // Fields name other objects, also ones further down the list: "Run" refers to "Panel" and
    // "Alarm" before they appear. "Pause#Pause" names an object and then the component on it.
    // "Panel" is inactive and must still be found.
    content.scene(kPlayScene, R"({"objects": [
      {"name": "Score", "components": [{"type": "Text"}]},
      {"name": "Gauge", "components": [{"type": "Slider", "fields": {"maxValue": 100}}]},
      {"name": "Run", "components": [{"type": "ItemManager", "fields": {
          "ScoreText": "Score", "FinishMenuText": "Score", "FuelText": "Score", "timerText": "Score",
          "bestTime": "Score", "currentTime": "Score", "FuelSlider": "Gauge", "finishMenu": "Panel",
          "Alarm": "Alarm", "FualInterval": 0.5, "TotalFuel": 80}}]},
      {"name": "Panel", "active": false},
      {"name": "Alarm", "components": [{"type": "AudioSource"}]},
      {"name": "Crate", "tag": "Item", "components": [{"type": "Item", "fields": {"score": 3}}]},
      {"name": "Drop", "components": [{"type": "ItemTrigger"}]},
      {"name": "Finish", "components": [{"type": "FinishTrigger", "fields": {"FinishMenu": "Panel", "AwardedScore": 900}}]},
      {"name": "Fuel can", "components": [{"type": "AwardTrigger", "fields": {"itemType": "FualAward", "playAudio": true, "awardAudioSource": "Alarm"}}]},
      {"name": "Pause", "components": [{"type": "Pause", "fields": {"PauseMenu": "Panel", "ScoreText": "Score"}}]},
      {"name": "Pause button", "components": [{"type": "Button", "fields": {"onClick": [{"target": "Pause#Pause", "op": "Exit", "arg": "MainMenu"}]}}]},
      {"name": "Clock", "components": [{"type": "TimerUp", "fields": {"textField": "Score"}}, {"type": "time", "fields": {"tme": "Score", "timer": 30}}]}
    ]})");
    WorldOptions options;
    options.contentDir = content.dir();
    World world(options);
    // Both sets of components are registered before the load, since the scene names its components
    // by type, such as "Slider" and "ItemManager".
    registerEngineComponents(world.registry());
    game::registerGameComponents(world.registry());
    std::vector<std::string> problems;
    Log::Sink previous = Log::setSink([&](LogLevel level, const std::string& line) {
        if (level >= LogLevel::Warning) problems.push_back(line);
    });
    const bool loaded = world.loadSceneNow(kPlayScene);
    // A frame of zero length runs the starts without moving the clock. The managers and the gauge
    // checked below are set there, and it is still inside the log capture.
    world.frame(0);
    // Put back before the first ASSERT: a failure there returns at once and would leave a sink
    // that refers to the dead local `problems`.
    Log::setSink(previous);
    ASSERT_TRUE(loaded);
    for (const std::string& line : problems) ADD_FAILURE() << line;

    auto* run = world.findObjectOfType<game::ItemManager>();
    ASSERT_NE(run, nullptr);
    EXPECT_FLOAT_EQ(run->FualInterval, 0.5f);
    // The slider's own data gives only its maximum, so the 80 has to come from TotalFuel when the
    // run starts.
    EXPECT_FLOAT_EQ(world.find("Gauge")->getComponent<Slider>()->value(), 80);
    EXPECT_EQ(world.find("Crate")->getComponent<game::Item>()->score, 3);
    // The scene data sets no manager on the triggers, so each has to find the one ItemManager
    // itself.
    EXPECT_EQ(world.find("Drop")->getComponent<game::ItemTrigger>()->manager.get(), run) << "found at start";
    EXPECT_EQ(world.find("Finish")->getComponent<game::FinishTrigger>()->manager.get(), run);
    EXPECT_EQ(world.find("Finish")->getComponent<game::FinishTrigger>()->AwardedScore, 900);
    auto* fuelCan = world.find("Fuel can")->getComponent<game::AwardTrigger>();
    // The enum is written in the scene by its name and must load as the matching value.
    EXPECT_EQ(fuelCan->itemType, game::AwardItem::FualAward);
    EXPECT_EQ(fuelCan->manager.get(), run);
    // Still the full 30, as the only frame so far lasted 0 seconds.
    EXPECT_FLOAT_EQ(world.find("Clock")->getComponent<game::time>()->timer, 30);
}

} // namespace
