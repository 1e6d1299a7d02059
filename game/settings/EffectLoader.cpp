/*
 * Applies the stored bloom switch to its own object once, at start; a change stored later is not
 * picked up here.
 */
#include "game/settings/EffectLoader.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/menus/saved_state.h"
#include "game/settings/ImageEffects.h"

namespace game {

void EffectLoader::start() {
    image_effects::switchBloom(gameObject(), saved_state::flag(world().prefs(), saved_state::kBloom));
}

void EffectLoader::registerClass(engine::Registry& registry) { registry.add<EffectLoader>("EffectLoader"); }

} // namespace game
