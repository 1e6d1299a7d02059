/*
 * Turns bodies entering the zone into coins or fuel on the shared ItemManager. The tag picks the
 * path: cargo is scored through its Item component, the player's truck refills the tank and sounds
 * the alarm.
 */
#include "game/cargo/ItemTrigger.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/cargo/Item.h"
#include "game/cargo/ItemManager.h"
#include "game/menus/scene_names.h"

namespace game {

namespace {
// One more than a full tank: the fuel sequence's next step shows a full gauge.
constexpr int kRefillUnits = 101;
} // namespace

void ItemTrigger::start() {
    if (!manager) manager = world().findObjectOfType<ItemManager>();
}

void ItemTrigger::onTriggerEnter(engine::Collider& other) {
    engine::GameObject& entering = other.gameObject();
    if (entering.compareTag(scene_names::kItemTag)) score(entering);
    if (entering.compareTag(scene_names::kPlayerTag)) refuel();
}

void ItemTrigger::score(engine::GameObject& cargo) {
    Item* item = cargo.getComponent<Item>();
    // The flag is set before paying, so further colliders of the same cargo, or a quick return,
    // add nothing until ReScore clears it.
    if (!item || item->taken) return;
    item->taken = true;
    manager->AddScore(item->score);
    item->startRoutine("ReScore");
}

void ItemTrigger::refuel() {
    // Overwrites instead of adding: with 40 units left the tank still holds 101 afterwards.
    manager->TotalFuel = kRefillUnits;
    manager->Alarm->play();
}

void ItemTrigger::registerClass(engine::Registry& registry) {
    registry.add<ItemTrigger>("ItemTrigger").field("manager", &ItemTrigger::manager);
}

} // namespace game
