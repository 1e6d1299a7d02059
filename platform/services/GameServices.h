#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// The game-services platform as the leaderboard manager uses it, reached as
// world.service<GameServices>(). Answers arrive on the game loop, a moment after the request.
class GameServices {
public:
    virtual ~GameServices() = default;
    // Makes the platform the game's social back end.
    virtual void activate() = 0;
    virtual void authenticate(std::function<void(bool success)> done) = 0;
    virtual bool isAuthenticated() const = 0;
    virtual void reportScore(int64_t score, const std::string& leaderboardId, std::function<void(bool success)> done) = 0;
    virtual void showLeaderboardUI() = 0;
    virtual void showAchievementsUI() = 0;
};

} // namespace platform
