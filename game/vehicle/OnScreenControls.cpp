#include "game/vehicle/OnScreenControls.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/menus/saved_state.h"
#include "game/vehicle/InputSystem.h"

namespace game {

// InputSystem reads autoSwitch at the end of its first frame, so setting it at start is in time
// whichever of the two starts first.
void OnScreenControls::start() {
    auto* input = gameObject().getComponent<InputSystem>();
    if (!input) throw engine::MissingReference("'" + gameObject().path() + "' has no InputSystem for OnScreenControls");
    if (world().prefs().hasKey(saved_state::kControll)) input->autoSwitch = true;
}

void OnScreenControls::registerClass(engine::Registry& registry) { registry.add<OnScreenControls>("OnScreenControls"); }

} // namespace game
