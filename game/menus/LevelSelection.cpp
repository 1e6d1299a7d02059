/*
 * start resets time and sound, then reads the preference store once to set the marks and open
 * levels, so a key changed later shows only after the scene starts again. A press on a level
 * button passes through Level<N> to chooseLevel, which stores the number, raises the overlay and
 * requests an advert. Loading_Screen follows after the delay and replaces the scene, so the choice
 * has to be stored before then.
 */
#include "game/menus/LevelSelection.h"

#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "game/ads/AdRequests.h"
#include "game/menus/saved_state.h"

#include <string>
#include <utility>

namespace game {

namespace {
// The overlay and the advert get this long before the play scene replaces them.
constexpr float kLoadingScreenDelay = 3;
}

void LevelSelection::start() {
    // Else a level button's delayed load would wait for ever on stopped game time.
    world().time().setTimeScale(1);
    world().setMasterVolume(1);
    markCompletedLevels();
    for (int level = kFirstLockedLevel; level <= kLastLevel; ++level)
        if (world().prefs().getString(saved_state::levelslideKey(level)) == saved_state::kUnlocked) unlock(level);
}

void LevelSelection::unlock(int level) {
    // Level 2 gives entry 0 and level 12 gives entry 10; at() throws if either list is too short
    // for the level.
    const size_t entry = static_cast<size_t>(level - kFirstLockedLevel);
    levelButtons.at(entry)->interactable = true;
    locks.at(entry)->setActive(false);
}

// The list's own length sets the range, so an empty list marks nothing.
void LevelSelection::markCompletedLevels() {
    for (size_t entry = 0; entry < doneMarks.size(); ++entry) {
        const int level = static_cast<int>(entry) + 1;
        doneMarks[entry]->setActive(saved_state::routeLevelDelivered(world().prefs(), level));
    }
}

void LevelSelection::chooseLevel(int level) {
    world().prefs().setInt(saved_state::kLevels, level);
    load->setActive(true);
    Loading_Ads();
    // The text must match the op name in registerClass.
    invoke("Loading_Screen", kLoadingScreenDelay);
}

void LevelSelection::Loading_Ads() { requestInterstitial(world()); }
void LevelSelection::Loading_Screen() { world().loadScene("truckgame 1"); }
void LevelSelection::Back() { world().loadScene("selecttruck"); }
void LevelSelection::FullscreenAd() { requestNetworkFullscreenAd(world()); }

namespace {
// N runs from 0 to 11, hence the + 1: "Level1" is bound to Level<1> and "Level12" to Level<12>.
template <int... N>
void registerLevelButtons(engine::ClassBuilder<LevelSelection>& builder, std::integer_sequence<int, N...>) {
    (builder.op("Level" + std::to_string(N + 1), &LevelSelection::Level<N + 1>), ...);
}
} // namespace

void LevelSelection::registerClass(engine::Registry& registry) {
    auto builder = registry.add<LevelSelection>("LevelSelection");
    builder.field("locks", &LevelSelection::locks)
        .field("load", &LevelSelection::load)
        .field("levelButtons", &LevelSelection::levelButtons)
        .field("doneMarks", &LevelSelection::doneMarks)
        .op("Loading_Ads", &LevelSelection::Loading_Ads)
        .op("Loading_Screen", &LevelSelection::Loading_Screen)
        .op("Back", &LevelSelection::Back)
        .op("FullscreenAd", &LevelSelection::FullscreenAd);
    registerLevelButtons(builder, std::make_integer_sequence<int, kLastLevel>{});
}

} // namespace game
