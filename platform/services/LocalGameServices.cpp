/*
 * Serves the game-services calls locally: scores go into a LeaderboardFile, while delayed answers
 * and screens go through the world's PlatformOverlay. Sign-in succeeds only if activate() has been
 * called by the time the answer falls due, and until then reported scores are refused. An instance
 * must be owned by a shared_ptr, because answer() holds a weak pointer to it and drops the
 * callback once that has expired.
 */
#include "platform/services/LocalGameServices.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "platform/services/PlatformOverlay.h"
#include "platform/services/ServiceScreens.h"

#include <filesystem>

namespace platform {

namespace {

constexpr float kNoticeSeconds = 3;
constexpr int kTopRows = 10;

} // namespace

// file_ is declared after setup_ and so is built after it; it reads the path from setup_ because
// the parameter has been moved from by then.
LocalGameServices::LocalGameServices(engine::World& world, Setup setup)
    : world_(world), setup_(std::move(setup)), file_(setup_.leaderboardFile) {
    // Called for its effect: the overlay is installed now if the world has none.
    PlatformOverlay::of(world);
}

std::string LocalGameServices::leaderboardFileFor(const std::string& prefsPath) {
    // A store kept in memory (tests) gets a leaderboard kept in memory too.
    if (prefsPath.empty() || prefsPath == ":memory:") return {};
    // For example, "saves/game.db" gives "saves/game-leaderboard.sqlite".
    const std::filesystem::path prefs(prefsPath);
    return (prefs.parent_path() / (prefs.stem().string() + "-leaderboard.sqlite")).string();
}

void LocalGameServices::answer(std::function<void()> action) {
    // A pending timer neither keeps the service alive nor runs after it is gone, which is why the
    // actions passed in may capture `this`.
    std::weak_ptr<LocalGameServices> self = weak_from_this();
    PlatformOverlay::of(world_).after(setup_.answerSeconds, [self, action = std::move(action)] {
        if (self.lock()) action();
    });
}

void LocalGameServices::authenticate(std::function<void(bool)> done) {
    ++authenticationRequests_;
    answer([this, done = std::move(done)] {
        // Evaluated when the answer falls due, not at the request, so an activate() during the
        // wait still counts.
        authenticated_ = activated_ && !setup_.signInFails;
        if (authenticated_)
            PlatformOverlay::of(world_).add(std::make_shared<NoticeLayer>("Signed in as " + setup_.player, kNoticeSeconds));
        if (done) done(authenticated_);
    });
}

void LocalGameServices::reportScore(int64_t score, const std::string& leaderboardId, std::function<void(bool)> done) {
    // The score is written during this call; only the callback waits. Being signed out, a missing
    // identifier and a failed write all reach the callback as false. The missing identifier is
    // logged once per instance, since insert().second is true only the first time.
    bool stored = false;
    if (!authenticated_) {
        stored = false;
    } else if (leaderboardId.empty()) {
        // The identifier itself is never written anywhere; only that it is missing.
        if (reported_.insert("leaderboard").second)
            engine::Log::info("game services: the leaderboard is not configured; scores are not posted");
    } else {
        stored = file_.post(leaderboardId, setup_.player, score);
    }
    answer([stored, done = std::move(done)] {
        if (done) done(stored);
    });
}

void LocalGameServices::closeScreens() {
    PlatformOverlay& overlay = PlatformOverlay::of(world_);
    // Walks a copy because remove() erases from the overlay's own list. Layers of other types,
    // such as notices, fail the cast and stay.
    for (const auto& layer : std::vector(overlay.layers()))
        if (auto* screen = dynamic_cast<ServiceScreen*>(layer.get())) overlay.remove(screen);
}

void LocalGameServices::showLeaderboardUI() {
    closeScreens();
    std::vector<ServiceScreen::Line> lines;
    if (setup_.leaderboardId.empty()) {
        lines.push_back({"No leaderboard is configured", ""});
    } else {
        // The player's own row is looked up separately because it may rank below the rows listed.
        lines = leaderboardLines(file_.top(setup_.leaderboardId, kTopRows), file_.rowOf(setup_.leaderboardId, setup_.player),
                                 setup_.player);
    }
    PlatformOverlay::of(world_).add(std::make_shared<ServiceScreen>("Leaderboard", std::move(lines), 1));
}

void LocalGameServices::showAchievementsUI() {
    closeScreens();
    std::vector<ServiceScreen::Line> lines;
    for (size_t i = 0; i < setup_.achievementIds.size(); ++i) {
        const std::string& id = setup_.achievementIds[i];
        const std::string label = "Achievement " + std::to_string(i + 1);
        if (id.empty())
            lines.push_back({label, "not configured", false, {0.6f, 0.6f, 0.6f, 1}});
        else if (file_.isUnlocked(id))
            lines.push_back({label, "Unlocked", false, {0.4f, 0.95f, 0.4f, 1}});
        else
            lines.push_back({label, "Locked", false, {0.95f, 0.5f, 0.4f, 1}});
    }
    PlatformOverlay::of(world_).add(std::make_shared<ServiceScreen>("Achievements", std::move(lines), 2));
}

} // namespace platform
