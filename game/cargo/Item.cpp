/*
 * Clears the taken flag ten seconds after ReScore starts, which lets the item trigger that set it
 * score the same cargo again.
 */
#include "game/cargo/Item.h"

#include "engine/core/Registry.h"

namespace game {

namespace {
constexpr float kReScoreSeconds = 10;
}

engine::Routine Item::ReScore() {
    co_await engine::WaitForSeconds{kReScoreSeconds};
    taken = false;
}

void Item::registerClass(engine::Registry& registry) {
    registry.add<Item>("Item")
        .field("taken", &Item::taken)
        .field("score", &Item::score)
        .routine("ReScore", &Item::ReScore);
}

} // namespace game
