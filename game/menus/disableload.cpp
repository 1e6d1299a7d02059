/*
 * start launches disableme by the name registered below; the routine waits, then deactivates the
 * object that carries this component.
 */
#include "game/menus/disableload.h"

#include "engine/core/World.h"

namespace game {

namespace {
constexpr float kOverlaySeconds = 0.15f;
}

void disableload::start() { startRoutine("disableme"); }

engine::Routine disableload::disableme() {
    co_await engine::WaitForSeconds{kOverlaySeconds};
    gameObject().setActive(false);
}

void disableload::registerClass(engine::Registry& registry) {
    registry.add<disableload>("disableload").routine("disableme", &disableload::disableme);
}

} // namespace game
