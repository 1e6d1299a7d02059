#pragma once
#include "engine/core/MathTypes.h"

#include <optional>

namespace engine {
class World;
}

namespace app {

// What a bot does when an outside package's screen (a full-screen advert, a video, the
// leaderboard) covers the game: it waits for the close button and taps it, as a player does,
// before it goes on with its own plan.
class ScreenCloser {
public:
    // True when a screen covers the game this frame (the bot then does nothing else).
    bool step(engine::World& world);

private:
    std::optional<engine::Vec2> liftAt_;
};

} // namespace app
