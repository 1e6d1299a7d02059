#pragma once
#include "engine/core/Component.h"

#include <cstdint>
#include <optional>

namespace engine {
class Registry;
}

namespace game {

// The "Post score" button of a finish panel: posts the result just finished through the
// LeaderboardManager on the same object. A route level scores its number × 1000 plus the whole
// seconds left on the countdown; a cargo run scores the coins it earned.
class FinishScore : public engine::Component {
public:
    void Post();
    // The score of the result on screen now; none outside a route or cargo play scene.
    std::optional<int32_t> currentScore();

    static void registerClass(engine::Registry& registry);
};

} // namespace game
