/*
 * Registers the guidance components by passing one registry to each class's own registerClass().
 */
#include "game/guidance/GuidanceSetup.h"

#include "game/guidance/Minimap.h"
#include "game/guidance/Navigator.h"

namespace game::guidance {

void registerGuidanceComponents(engine::Registry& registry) {
    Navigator::registerClass(registry);
    Minimap::registerClass(registry);
}

} // namespace game::guidance
