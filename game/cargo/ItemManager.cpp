/*
 * Keeps the state of a cargo run: coins, fuel, clock and best time. SetUp loads the stored
 * balance, starts the fuel sequence and then loops as the periodic coin save, while update()
 * advances the clock on its own. The triggers act on the same fields: cargo goes through AddScore,
 * a refuel overwrites TotalFuel between two burn steps, and the finish raises TotalScore directly.
 * The finish must call SaveBestTime before it reads the best time or shows the results.
 */
#include "game/cargo/ItemManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Format.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/cargo/RunClock.h"
#include "game/menus/saved_state.h"
#include "game/menus/scene_names.h"
#include "game/vehicle/TruckController.h"

#include <string>

namespace game {

namespace {
constexpr float kCoinSaveSeconds = 3;
constexpr float kOutOfFuelTimeScale = 0.4343f;
} // namespace

void ItemManager::start() { startRoutine(SetUp(), "SetUp"); }

engine::Routine ItemManager::SetUp() {
    startTime = static_cast<float>(world().time().time());
    TotalScore = world().prefs().getInt(saved_state::kCoins);
    // Baseline for the coins earned: loaded with 500 and now at 530, the run has brought in 30.
    coinsAtStart_ = TotalScore;
    ScoreText->text = std::to_string(TotalScore);
    FuelSlider->setValue(static_cast<float>(TotalFuel));
    startRoutine("FuelValue");
    // Runs until the scene ends, after the fuel has run out and after the finish too.
    for (;;) {
        co_await engine::WaitForSeconds{kCoinSaveSeconds};
        world().prefs().setInt(saved_state::kCoins, TotalScore);
    }
}

// ---------------------------------------------------------------- clock

void ItemManager::update() { TimeUP(); }

// Refreshes minutes and seconds as well as the text; SaveBestTime and ReadCurrentTIme use the
// values of the latest call.
void ItemManager::TimeUP() {
    tick(world().time().time());
    timerText->text = textTime;
}

// ---------------------------------------------------------------- coins

void ItemManager::AddScore(int value) {
    TotalScore += value;
    ScoreText->text = std::to_string(TotalScore);
}

// ---------------------------------------------------------------- fuel

engine::Routine ItemManager::FuelValue() {
    for (;;) {
        co_await engine::WaitForSeconds{FualInterval};
        --TotalFuel;
        showFuel();
        // Zero still counts as running: from 100 the burn ends on the 101st step, when the count
        // reaches -1, about 30.3 game seconds at an interval of 0.3.
        if (TotalFuel < 0) {
            runOutOfFuel();
            co_return;
        }
    }
}

void ItemManager::showFuel() {
    FuelSlider->setValue(static_cast<float>(TotalFuel));
    // What the gauge holds once its own range has applied, so below its minimum it stays there.
    FuelText->text = engine::formatFloat(FuelSlider->value());
}

void ItemManager::runOutOfFuel() {
    finishMenu->setActive(true);
    FinishMenuText->text = std::to_string(TotalScore);
    // The balance started from the stored coins, so it is written as it stands: adding it to
    // the stored value would pay the player's whole balance a second time.
    world().prefs().setInt(saved_state::kCoins, TotalScore);
    // A missing player or a truck with another controller is passed over here, whereas the finish
    // throws when it finds no player.
    if (engine::GameObject* player = world().findWithTag(scene_names::kPlayerTag))
        if (auto* truck = player->getComponent<TruckController>()) truck->canControl = false;
    // Slows game time, and with it the run clock and the coin save, rather than stopping it.
    world().time().setTimeScale(kOutOfFuelTimeScale);
}

// ---------------------------------------------------------------- best time

int ItemManager::levelId() const { return world().prefs().getInt(saved_state::kLevelID); }

void ItemManager::SaveBestTime() {
    engine::PreferenceStore& prefs = world().prefs();
    const int id = levelId();
    const std::string minutesKey = saved_state::minutesKey(id);
    const std::string secondsKey = saved_state::secondsKey(id);
    newBest_ = false;
    // The flag tells a level with no stored time from one that has a time; an unset time reads as
    // zero, which no run could beat.
    if (!saved_state::flag(prefs, saved_state::firstKey(id))) {
        prefs.setFloat(minutesKey, minutes);
        prefs.setFloat(secondsKey, seconds);
        saved_state::setFlag(prefs, saved_state::firstKey(id), true);
        newBest_ = true;
        return;
    }
    // Only a strictly shorter time replaces the stored one: minutes first, then seconds.
    if (prefs.getFloat(minutesKey) == minutes && prefs.getFloat(secondsKey) > seconds) {
        prefs.setFloat(secondsKey, seconds);
        newBest_ = true;
    }
    // With 2:05 stored, a run of 2:03 is caught by the test above and changes the seconds alone,
    // while 1:50 comes here and replaces both. An equal 2:05 passes neither test, so newBest_
    // stays false.
    if (prefs.getFloat(minutesKey) > minutes) {
        prefs.setFloat(minutesKey, minutes);
        prefs.setFloat(secondsKey, seconds);
        newBest_ = true;
    }
}

void ItemManager::ShowRunResults() {
    if (auto* text = coinsEarned.get()) {
        const int32_t earned = TotalScore - coinsAtStart_;
        // to_string supplies the minus sign itself, so a plus is added for gains and zero reads as
        // a plain 0.
        text->text = (earned > 0 ? "+" : "") + std::to_string(earned);
    }
    if (auto* mark = newBestMark.get()) mark->setActive(newBest_);
}

std::string ItemManager::ReadBestTime() const {
    const int id = levelId();
    return clockText(world().prefs().getFloat(saved_state::minutesKey(id)), world().prefs().getFloat(saved_state::secondsKey(id)));
}

std::string ItemManager::ReadCurrentTIme() const { return clockText(minutes, seconds); }

// ---------------------------------------------------------------- registry

void ItemManager::registerClass(engine::Registry& registry) {
    auto builder = registry.add<ItemManager>("ItemManager");
    builder        .field("TotalScore", &ItemManager::TotalScore)
        .field("ScoreText", &ItemManager::ScoreText)
        .field("FinishMenuText", &ItemManager::FinishMenuText)
        .field("FuelSlider", &ItemManager::FuelSlider)
        .field("FuelText", &ItemManager::FuelText)
        .field("TotalFuel", &ItemManager::TotalFuel)
        .field("FualInterval", &ItemManager::FualInterval)
        .field("Alarm", &ItemManager::Alarm)
        .field("finishMenu", &ItemManager::finishMenu)
        .field("timerText", &ItemManager::timerText)
        .field("bestTime", &ItemManager::bestTime)
        .field("coinsEarned", &ItemManager::coinsEarned)
        .field("newBestMark", &ItemManager::newBestMark)
        .field("currentTime", &ItemManager::currentTime);
    // Adds the inherited clock fields under this component's name; the builder is held in a
    // variable so that it can be passed on.
    UpClock::registerFields(builder);
    builder.op("AddScore", &ItemManager::AddScore)
        .op("SaveBestTime", &ItemManager::SaveBestTime)
        .routine("FuelValue", &ItemManager::FuelValue);
}

} // namespace game
