/*
 * Turns the level index that the level menu stored in the preferences into the one entry of Levels
 * to switch on when a play scene starts.
 */
#include "game/menus/LevelLoader.h"

#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/menus/saved_state.h"
#include "game/menus/scene_names.h"
#include "game/menus/stored_index.h"

namespace game {

void LevelLoader::start() {
    // Checked first, so Levels is not indexed in those scenes.
    if (scene_names::isGarageOrMenu(world().activeSceneName())) return;
    const int chosen = world().prefs().getInt(saved_state::kLevelID);
    engine::GameObject& level = storedIndexEntry(Levels, "Levels", saved_state::kLevelID, chosen).required();
    level.setActive(true);
    level.setParent(nullptr, true);
}

void LevelLoader::registerClass(engine::Registry& registry) {
    registry.add<LevelLoader>("LevelLoader").field("Levels", &LevelLoader::Levels);
}

} // namespace game
