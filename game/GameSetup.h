#pragma once

namespace engine {
class Registry;
}

namespace game {

// Every component of the game, described for scene data.
void registerGameComponents(engine::Registry& registry);

} // namespace game
