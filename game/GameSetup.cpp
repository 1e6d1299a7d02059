#include "game/GameSetup.h"

#include "engine/core/World.h"

namespace game {

void registerGameComponents(engine::Registry&) {}

} // namespace game
