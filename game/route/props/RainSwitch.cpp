/*
 * Both switches share one trigger handler; turnsOn_, fixed by the subclass constructor, is the
 * active state it gives the rain objects.
 */
#include "game/route/props/RainSwitch.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/physics/Collider.h"

#include <string>

namespace game {

namespace {

constexpr size_t kRainEntries = 3; // entries 0, 1 and 2; more are left alone

} // namespace

void RainSwitch::onTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().compareTag("bus")) return;
    for (size_t i = 0; i < kRainEntries; ++i) {
        // Checked inside the loop, so a list of two has entries 0 and 1 switched before the throw
        // at entry 2.
        if (i >= rain.size())
            throw engine::MissingReference("rain holds " + std::to_string(rain.size()) + " entries; entry " + std::to_string(i) +
                                           " is used");
        rain[i]->setActive(turnsOn_);
    }
}

void registerRainSwitches(engine::Registry& registry) {
    registry.add<activraain>("activraain").field("rain", &RainSwitch::rain);
    registry.add<falserain>("falserain").field("rain", &RainSwitch::rain);
}

} // namespace game
