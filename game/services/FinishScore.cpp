/*
 * Works out a score from the scene and hands it to the leaderboard component beside it.
 * currentScore tries a route first, then a cargo run, and Post either sends what it finds or logs
 * which part was absent.
 */
#include "game/services/FinishScore.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/cargo/ItemManager.h"
#include "game/menus/saved_state.h"
#include "game/route/GamePlay.h"
#include "game/services/LeaderboardManager.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
constexpr int32_t kPointsPerRouteLevel = 1000;
}

std::optional<int32_t> FinishScore::currentScore() {
    if (auto* bus = world().findWithTag("bus"))
        if (auto* play = bus->getComponent<GamePlay>()) {
            const int32_t level = world().prefs().getInt(saved_state::kLevels);
            // Part seconds round up and a negative timer counts as 0: level 3 with 12.2 s left
            // gives 3 * 1000 + 13 = 3013.
            const int32_t secondsLeft = static_cast<int32_t>(std::max(0.0f, std::ceil(play->timer)));
            return level * kPointsPerRouteLevel + secondsLeft;
        }
    // Also reached when the tagged bus has no GamePlay. A negative coin result becomes 0.
    if (auto* items = world().findObjectOfType<ItemManager>()) return std::max<int32_t>(0, items->runCoins());
    return std::nullopt;
}

void FinishScore::Post() {
    auto* manager = getComponent<LeaderboardManager>();
    const auto score = currentScore();
    if (!manager || !score) {
        engine::Log::warning("FinishScore on '" + gameObject().name + "': no " +
                             (manager ? "route or cargo result" : "LeaderboardManager on this object") + " to post");
        return;
    }
    manager->postScore(*score);
}

void FinishScore::registerClass(engine::Registry& registry) {
    registry.add<FinishScore>("FinishScore").op("Post", &FinishScore::Post);
}

} // namespace game
