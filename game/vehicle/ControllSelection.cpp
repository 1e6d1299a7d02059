/*
 * Handles two menu actions: one writes the chosen scheme to the preference store, the other hides
 * an object. Neither keeps state here, so they can come in either order.
 */
#include "game/vehicle/ControllSelection.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/menus/saved_state.h"

namespace game {

void ControllSelection::SelectControl(int id) { world().prefs().setInt(saved_state::kControll, id); }

void ControllSelection::SetFalse(engine::GameObject* target) {
    // A button wired without a target fails with a message that names the action.
    if (!target) throw engine::MissingReference("SetFalse has no scene object to hide");
    target->setActive(false);
}

void ControllSelection::registerClass(engine::Registry& registry) {
    registry.add<ControllSelection>("ControllSelection")
        .op("SelectControl", &ControllSelection::SelectControl)
        .op("SetFalse", &ControllSelection::SetFalse);
}

} // namespace game
