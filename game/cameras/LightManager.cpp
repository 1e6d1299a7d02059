/*
 * Gives each listed light shaft the object a caller passes in. The camera found at start is kept
 * in a separate field and is not handed to the shafts.
 */
#include "game/cameras/LightManager.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/effects/LightShaft.h"
#include "game/menus/scene_names.h"

namespace game {

void LightManager::start() { target = world().find(scene_names::kMainCamera); }

void LightManager::SetTarget(engine::GameObject* val) {
    for (auto& shaft : lighShaft) {
        // The shafts before an empty entry already have the new target when this throws.
        if (!shaft) throw engine::MissingReference("a light shaft of the list is not set");
        shaft->target = val;
    }
}

void LightManager::registerClass(engine::Registry& registry) {
    registry.add<LightManager>("LightManager")
        .field("target", &LightManager::target)
        .field("lighShaft", &LightManager::lighShaft)
        .op("SetTarget", &LightManager::SetTarget);
}

} // namespace game
