#pragma once

namespace engine {
class Registry;
class World;
}

namespace game {

// The settings panel, its loaders and overlays, the light effects and the auxiliary cameras.
void registerSettingsComponents(engine::Registry& registry);

// At program start: the stored quality level (the engine's default while none was chosen) and
// the stored music and sound volumes.
void restoreStoredSettings(engine::World& world);

} // namespace game
