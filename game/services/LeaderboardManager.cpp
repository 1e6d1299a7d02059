/*
 * Connects scene buttons to the platform's game services. awake fills ids the scene left empty,
 * start activates the services and signs in, and the button operations then look the service up
 * again on each call, doing nothing with it when there is none. The sign-in flag is shared by all
 * instances, while the ids belong to each one.
 */
#include "game/services/LeaderboardManager.h"

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "game/services/FinishScore.h"
#include "platform/services/Deployment.h"
#include "platform/services/GameServices.h"

namespace game {

bool LeaderboardManager::once = false;

// Position matters: entry i takes achievementIds[i] in awake and is registered as "achievement"
// plus i + 1, so a changed order would give ids to the wrong fields.
const std::array<std::string LeaderboardManager::*, 15> LeaderboardManager::kAchievements = {
    &LeaderboardManager::achievement1,  &LeaderboardManager::achievement2,  &LeaderboardManager::achievement3,
    &LeaderboardManager::achievement4,  &LeaderboardManager::achievement5,  &LeaderboardManager::achievement6,
    &LeaderboardManager::achievement7,  &LeaderboardManager::achievement8,  &LeaderboardManager::achievement9,
    &LeaderboardManager::achievement10, &LeaderboardManager::achievement11, &LeaderboardManager::achievement12,
    &LeaderboardManager::achievement13, &LeaderboardManager::achievement14, &LeaderboardManager::achievement15};

void LeaderboardManager::awake() {
    if (!world().services().has<platform::Deployment>()) return;
    const platform::Deployment& deployment = *world().service<platform::Deployment>();
    platform::fillIfEmpty(leaderboard, deployment.leaderboardId);
    for (size_t i = 0; i < kAchievements.size(); ++i) platform::fillIfEmpty(this->*kAchievements[i], deployment.achievementIds[i]);
}

void LeaderboardManager::start() {
    auto* services = world().service<platform::GameServices>();
    if (!services) return;
    services->activate();
    // Activation above runs for each instance that starts; only the sign-in is limited to one.
    if (once) return;
    // Set before the answer arrives, so a failed sign-in is not tried again by a later instance.
    // Without services, start has already returned and the flag stays false, leaving the attempt
    // open.
    once = true;
    services->authenticate([](bool success) { engine::Log::info(success ? "Login Success" : "Login Failed"); });
}

void LeaderboardManager::postScore(int score) {
    auto* services = world().service<platform::GameServices>();
    // A score that comes before sign-in has succeeded is dropped, not kept for later.
    if (!services || !services->isAuthenticated()) return;
    services->reportScore(int64_t{score}, leaderboard,
                          [](bool success) { engine::Log::info(success ? "Score post Success" : "Score post Failed"); });
}

void LeaderboardManager::showLeaderboard() {
    engine::Log::info("learderboard");
    if (auto* services = world().service<platform::GameServices>()) services->showLeaderboardUI();
}

void LeaderboardManager::showAchievement() {
    engine::Log::info("Achievements");
    if (auto* services = world().service<platform::GameServices>()) services->showAchievementsUI();
}

void LeaderboardManager::registerClass(engine::Registry& registry) {
    auto builder = registry.add<LeaderboardManager>("LeaderboardManager");
    builder.field("leaderboard", &LeaderboardManager::leaderboard);
    // Counts from 0 while the names count from 1: i = 0 registers "achievement1".
    for (size_t i = 0; i < kAchievements.size(); ++i) builder.field("achievement" + std::to_string(i + 1), kAchievements[i]);
    builder.op("postScore", &LeaderboardManager::postScore)
        .op("showLeaderboard", &LeaderboardManager::showLeaderboard)
        .op("showAchievement", &LeaderboardManager::showAchievement)
        .op("revealAcheivements", &LeaderboardManager::revealAcheivements);
}

void registerServiceComponents(engine::Registry& registry) {
    LeaderboardManager::registerClass(registry);
    FinishScore::registerClass(registry);
}

} // namespace game
