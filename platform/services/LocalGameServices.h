#pragma once
#include "platform/services/GameServices.h"
#include "platform/services/LeaderboardFile.h"

#include <array>
#include <memory>
#include <set>
#include <string>

namespace engine {
class World;
}

namespace platform {

class PlatformOverlay;

// The game-services platform, offline: the local player is signed in silently (with a short
// notice), scores go to a SQLite file of its own beside the store, and its leaderboard and
// achievements screens are drawn over the game.
class LocalGameServices : public GameServices, public std::enable_shared_from_this<LocalGameServices> {
public:
    struct Setup {
        std::string leaderboardFile; // empty: kept in memory
        std::string player = "Player";
        std::string leaderboardId;   // the board the screen lists
        std::array<std::string, 15> achievementIds;
        bool signInFails = false;
        float answerSeconds = 0.3f;  // how long the platform takes to answer
    };
    LocalGameServices(engine::World& world, Setup setup);

    // Where the leaderboard file of a preference store lives: beside it.
    static std::string leaderboardFileFor(const std::string& prefsPath);

    void activate() override { activated_ = true; }
    void authenticate(std::function<void(bool)> done) override;
    bool isAuthenticated() const override { return authenticated_; }
    void reportScore(int64_t score, const std::string& leaderboardId, std::function<void(bool)> done) override;
    void showLeaderboardUI() override;
    void showAchievementsUI() override;

    const std::string& player() const { return setup_.player; }
    int authenticationRequests() const { return authenticationRequests_; }
    LeaderboardFile& file() { return file_; }

private:
    void answer(std::function<void()> action);
    void closeScreens();

    engine::World& world_;
    Setup setup_;
    LeaderboardFile file_;
    bool activated_ = false;
    bool authenticated_ = false;
    int authenticationRequests_ = 0;
    std::set<std::string> reported_;
};

} // namespace platform
