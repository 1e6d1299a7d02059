/*
 * Declares the call that describes the animation components to a registry.
 */
#pragma once

namespace engine {

class Registry;

void registerAnimComponents(Registry& registry);

} // namespace engine
