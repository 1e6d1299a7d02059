#pragma once
#include <array>
#include <optional>
#include <string>

namespace platform {

// What one deployment of the game is configured with: advert units, the other networks, the
// store page, the leaderboard and achievements. None has a built-in value; the program reads
// them from the deployment settings file and the environment and provides them as
// world.service<Deployment>(). They are never written to the log or the screen.
struct Deployment {
    static constexpr int kAchievementCount = 15;

    std::string bannerAdId;
    std::string interstitialAdId;
    std::string rewardVideoAdId;
    std::optional<bool> adsDebugPanel; // unset: as the scene says
    std::optional<bool> bannerOnTop;   // unset: as the scene says

    std::string videoNetworkGameId;
    std::string videoNetworkPlacementId;
    std::optional<bool> videoNetworkTestMode; // unset: as the scene says

    std::string storeHost;
    std::string developerId;

    std::string leaderboardId;
    std::array<std::string, kAchievementCount> achievementIds;

    // How the offline stand-ins behave (for trying the game's paths by hand).
    bool advertsFail = false;
    std::optional<float> advertLoadSeconds;
    bool signInFails = false;
};

// Fills `field` from a deployment value when the scene left it empty.
inline void fillIfEmpty(std::string& field, const std::string& deployed) {
    if (field.empty()) field = deployed;
}

} // namespace platform
