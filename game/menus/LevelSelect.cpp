/*
 * Fills the level menu from the preferences, then handles presses on a level: one already bought
 * is stored as the choice and leads to the vehicle menu, another is bought if the coins suffice,
 * or else the shop opens. The preferences are the shared state: start() reads the flags and coins
 * that SelectLevel() writes, and the stored level index is what LevelLoader picks up later.
 */
#include "game/menus/LevelSelect.h"

#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/cargo/RunClock.h"
#include "game/menus/saved_state.h"
#include "game/menus/stored_index.h"

#include <string>

namespace game {

namespace {
constexpr char kLevelButton[] = "SelectLevel";
}

void LevelSelect::showCoins() { TotalCoins->text = std::to_string(world().prefs().getInt(saved_state::kCoins)); }

void LevelSelect::start() {
    engine::PreferenceStore& store = world().prefs();
    showCoins();
    for (int level = 0; level < static_cast<int>(Locks.size()); ++level) {
        // Locks are only ever hidden here, so the scene must have them active to begin with.
        if (saved_state::flag(store, saved_state::levelKey(level))) Locks[static_cast<size_t>(level)]->setActive(false);
        engine::Text& label = *storedIndexEntry(bestTime, "bestTime", "level", level);
        label.text = "Best Time " + clockText(store.getFloat(saved_state::minutesKey(level)), store.getFloat(saved_state::secondsKey(level)));
        // doneMarks may be shorter than Locks; levels past its end get no mark.
        if (static_cast<size_t>(level) < doneMarks.size())
            doneMarks[static_cast<size_t>(level)]->setActive(saved_state::flag(store, saved_state::firstKey(level)));
    }
    // Shown without running the switch's handler: opening the menu stores nothing.
    nightMode->setIsOnWithoutNotify(saved_state::flag(store, saved_state::kNightMode));
}

void LevelSelect::SelectLevel(int id) {
    engine::PreferenceStore& store = world().prefs();
    if (saved_state::flag(store, saved_state::levelKey(id))) {
        CarSelectMenu->setActive(true);
        store.setInt(saved_state::kLevelID, id);
        LevelSelectMenu->setActive(false);
        return;
    }
    const int32_t price = storedIndexEntry(levelValues, "levelValues", kLevelButton, id);
    const int32_t coins = store.getInt(saved_state::kCoins);
    // Having exactly the price is enough: at a price of 500, 500 coins buy the level and leave 0,
    // while 499 open the shop and change nothing stored.
    if (coins < price) {
        Shop->setActive(true);
        return;
    }
    // Buying does not choose the level: the player presses it again to play.
    storedIndexEntry(Locks, "Locks", kLevelButton, id)->setActive(false);
    // Stored before showCoins(), which reads the total back from the preferences.
    store.setInt(saved_state::kCoins, coins - price);
    showCoins();
    // With this flag set, the next press takes the branch at the top, and start() hides the lock
    // on later visits.
    saved_state::setFlag(store, saved_state::levelKey(id), true);
}

void LevelSelect::SetNightMode() { startRoutine(SaveNightMode(), "SaveNightMode"); }

// The switch is read after the wait, so the state it has at the end of the frame is stored, not
// the one at the moment of the call.
engine::Routine LevelSelect::SaveNightMode() {
    co_await engine::EndOfFrame{};
    saved_state::setFlag(world().prefs(), saved_state::kNightMode, nightMode->isOn());
}

void LevelSelect::registerClass(engine::Registry& registry) {
    registry.add<LevelSelect>("LevelSelect")
        .field("Locks", &LevelSelect::Locks)
        .field("TotalCoins", &LevelSelect::TotalCoins)
        .field("levelValues", &LevelSelect::levelValues)
        .field("Shop", &LevelSelect::Shop)
        .field("LevelSelectMenu", &LevelSelect::LevelSelectMenu)
        .field("CarSelectMenu", &LevelSelect::CarSelectMenu)
        .field("nightMode", &LevelSelect::nightMode)
        .field("bestTime", &LevelSelect::bestTime)
        .field("doneMarks", &LevelSelect::doneMarks)
        .op("SelectLevel", &LevelSelect::SelectLevel)
        .op("SetNightMode", &LevelSelect::SetNightMode)
        .routine("SaveNightMode", &LevelSelect::SaveNightMode);
}

} // namespace game
