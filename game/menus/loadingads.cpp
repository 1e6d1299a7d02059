#include "game/menus/loadingads.h"

#include "engine/core/World.h"

namespace game {

namespace {
constexpr float kOverlaySeconds = 6;
}

void loadingads::start() {
    // The wait below runs on game time; a scene entered from a pause would otherwise hold it.
    world().time().setTimeScale(1);
    startRoutine("gotogame");
}

engine::Routine loadingads::gotogame() {
    co_await engine::WaitForSeconds{kOverlaySeconds};
    gameObject().setActive(false);
    sound->setActive(true);
}

void loadingads::registerClass(engine::Registry& registry) {
    registry.add<loadingads>("loadingads")
        .field("sound", &loadingads::sound)
        .routine("gotogame", &loadingads::gotogame);
}

} // namespace game
