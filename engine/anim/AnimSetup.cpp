/*
 * Adds the animation module's one component class, Animator, to a registry.
 */
#include "engine/anim/AnimSetup.h"

#include "engine/anim/Animator.h"

namespace engine {

void registerAnimComponents(Registry& registry) { Animator::describe(registry); }

} // namespace engine
