/*
 * Ends a cargo run when the player's truck or a piece of cargo reaches the zone. The trigger
 * callback checks the tag and the Entered latch, then finish() pays the award into the
 * ItemManager's balance, stores it and starts the Finishing routine. That routine has the manager
 * save and show the results, waits, and then stops the truck. The results are computed from the
 * manager's state, so the award has to be paid before them.
 */
#include "game/cargo/FinishTrigger.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Text.h"
#include "game/cargo/ItemManager.h"
#include "game/menus/saved_state.h"
#include "game/menus/scene_names.h"
#include "game/vehicle/VehicleController2017.h"

namespace game {

namespace {
constexpr float kStopDelaySeconds = 3;
} // namespace

void FinishTrigger::start() {
    if (!manager) manager = world().findObjectOfType<ItemManager>();
}

void FinishTrigger::onTriggerEnter(engine::Collider& other) {
    const engine::GameObject& entering = other.gameObject();
    const bool qualifies = entering.compareTag(scene_names::kPlayerTag) || entering.compareTag(scene_names::kItemTag);
    // Bodies entering together in one step are reported one after another: only the first pays.
    if (qualifies && !Entered) finish();
}

// Pays before the routine starts, because ShowRunResults counts the award as earned: a run begun
// with 1000 coins that scored 20 shows +4320 with the default award.
void FinishTrigger::finish() {
    if (FinishMenu) FinishMenu->setActive(true);
    ItemManager& run = *manager;
    run.TotalScore += AwardedScore; // the score text is left as it was
    world().prefs().setInt(saved_state::kCoins, run.TotalScore);
    Entered = true;
    startRoutine("Finishing");
}

engine::Routine FinishTrigger::Finishing() {
    ItemManager& run = *manager;
    // Goes first: ReadBestTime reads back what it stores, and ShowRunResults shows the mark it
    // sets.
    run.SaveBestTime();
    run.bestTime->text = run.ReadBestTime();
    // Copied once, so the shown time stays put while the run clock keeps ticking.
    run.currentTime->text = run.ReadCurrentTIme();
    run.ShowRunResults();
    co_await engine::WaitForSeconds{kStopDelaySeconds};
    stopTruck();
}

void FinishTrigger::stopTruck() {
    // A truck of the other drive model has no such controller; the kinematic body stops it all the same.
    if (auto* truck = world().findObjectOfType<VehicleController2017>()) truck->canControl = false;
    engine::GameObject* player = world().findWithTag(scene_names::kPlayerTag);
    if (!player) throw engine::MissingReference("no object tagged \"Player\" to stop at the finish");
    auto* body = player->getComponent<engine::Rigidbody>();
    if (!body) throw engine::MissingReference("'" + player->path() + "' has no rigid body to stop at the finish");
    body->setKinematic(true);
}

void FinishTrigger::registerClass(engine::Registry& registry) {
    registry.add<FinishTrigger>("FinishTrigger")
        .field("FinishMenu", &FinishTrigger::FinishMenu)
        .field("AwardedScore", &FinishTrigger::AwardedScore)
        .field("Entered", &FinishTrigger::Entered)
        .field("manager", &FinishTrigger::manager)
        .routine("Finishing", &FinishTrigger::Finishing);
}

} // namespace game
