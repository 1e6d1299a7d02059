#pragma once
#include "engine/core/Component.h"

#include <array>
#include <cstdint>
#include <string>

namespace engine {
class Registry;
}

namespace game {

// Connects the game to the game-services platform: signs the local player in once per
// process, posts a score to one leaderboard and opens the platform's leaderboard and
// achievements screens. Its operations are bound to buttons.
class LeaderboardManager : public engine::Component {
public:
    // The scene's values, else the deployment's; never logged or shown.
    std::string leaderboard;
    std::string achievement1, achievement2, achievement3, achievement4, achievement5, achievement6, achievement7,
        achievement8, achievement9, achievement10, achievement11, achievement12, achievement13, achievement14,
        achievement15;

    // Set by the first sign-in attempt of the process.
    static bool once;

    void awake() override;
    void start() override;
    void postScore(int score);
    void showLeaderboard();
    void showAchievement();
    void revealAcheivements() {}

    static void registerClass(engine::Registry& registry);

private:
    // achievement1 ... achievement15, in order.
    static const std::array<std::string LeaderboardManager::*, 15> kAchievements;
};

void registerServiceComponents(engine::Registry& registry);

} // namespace game
