#pragma once

namespace engine {
class Registry;
}

namespace game::guidance {

// The guidance components: Navigator and Minimap.
void registerGuidanceComponents(engine::Registry& registry);

} // namespace game::guidance
