/*
 * Applies the stored upgrades of the selected truck once, when its scene starts. In a play scene
 * start finds the controller on its own object and the ItemManager in the scene, then turns each
 * stored level into a table value and writes it to one of them. Nothing here reads the levels
 * again, so a level stored later counts from the next start.
 */
#include "game/vehicle/UpgradeLoader.h"

#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/cargo/ItemManager.h"
#include "game/menus/saved_state.h"
#include "game/menus/scene_names.h"
#include "game/menus/stored_index.h"
#include "game/vehicle/VehicleController2017.h"

namespace game {

namespace {

float levelEntry(engine::PreferenceStore& store, const std::vector<float>& table, const char* tableName,
                 const std::string& levelKey) {
    // The stored level is the index: with a table of 1400, 1500, 1600 and a stored level of 2, the
    // entry is 1600.
    return storedIndexEntry(table, tableName, levelKey, store.getInt(levelKey));
}

} // namespace

void UpgradeLoader::start() {
    if (scene_names::isGarageOrMenu(world().activeSceneName())) {
        // A truck without rain of its own has none to hide.
        if (engine::GameObject* shower = rain.get()) shower->setActive(false);
        // Leaves before the lookups, so truck and manager are not filled in garage and menu
        // scenes.
        return;
    }
    truck = getComponent<VehicleController2017>();
    manager = world().findObjectOfType<ItemManager>();
    engine::PreferenceStore& store = world().prefs();
    // The truck number is read afresh for every key.
    truck->enginePower = levelEntry(store, enginePower, "enginePower", saved_state::engineKey(store.getInt(saved_state::kTruckID)));
    truck->maxSpeed = levelEntry(store, maxSpeed, "maxSpeed", saved_state::speedKey(store.getInt(saved_state::kTruckID)));
    manager->FualInterval = levelEntry(store, fuelUpgrade, "fuelUpgrade", saved_state::fuelKey(store.getInt(saved_state::kTruckID)));
}

void UpgradeLoader::registerClass(engine::Registry& registry) {
    registry.add<UpgradeLoader>("UpgradeLoader")
        .field("enginePower", &UpgradeLoader::enginePower)
        .field("maxSpeed", &UpgradeLoader::maxSpeed)
        .field("fuelUpgrade", &UpgradeLoader::fuelUpgrade)
        .field("truck", &UpgradeLoader::truck)
        .field("manager", &UpgradeLoader::manager)
        .field("rain", &UpgradeLoader::rain);
}

} // namespace game
