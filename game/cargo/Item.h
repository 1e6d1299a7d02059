#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <cstdint>

namespace engine {
class Registry;
}

namespace game {

// A piece of cargo (tag "Item"). An item trigger scores it once, then not again for 10 s.
class Item : public engine::Component {
public:
    bool taken = false;
    int32_t score = 1; // coins for each scoring

    // Started by name by the item trigger: frees the item again after 10 s of game time.
    engine::Routine ReScore();

    static void registerClass(engine::Registry& registry);
};

} // namespace game
