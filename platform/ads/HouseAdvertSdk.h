#pragma once
#include "platform/ads/AdvertSdk.h"
#include "platform/ads/HouseAdverts.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace platform {

class PlatformOverlay;
class FullScreenAdvertLayer;

// How the offline adverts behave: how long a load takes, whether loads fail (as with no
// network or no fill), when the close button appears, how long a video plays.
struct AdvertBehaviour {
    float loadSeconds = 1.0f;
    bool failLoads = false;
    float closeDelaySeconds = 2.0f;
    float videoSeconds = 10.0f;
};

// The advert SDK stand-in and its two neighbour networks share this: the world, the adverts
// from content and the behaviour, and each says once when its identifier is missing.
class AdvertStage {
public:
    AdvertStage(engine::World& world, AdvertBehaviour behaviour);

    PlatformOverlay& overlay();
    HouseAdverts& adverts() { return adverts_; }
    AdvertBehaviour& behaviour() { return behaviour_; }
    // True for a set identifier; otherwise says once per `what` that it is not configured.
    bool configured(const std::string& identifier, const std::string& what);
    // Loads after the set latency; `done` gets whether it worked. Nothing runs if `alive`
    // has expired by then.
    void afterLoad(std::weak_ptr<void> alive, std::function<void(bool)> done);
    // Puts a full-screen advert over the game.
    std::shared_ptr<FullScreenAdvertLayer> present(std::string tag, float playSeconds, std::string rewardText,
                                                   std::function<void()> onPlayedToEnd, std::function<void()> onClosed);

private:
    engine::World& world_;
    AdvertBehaviour behaviour_;
    HouseAdverts adverts_;
    std::set<std::string> reported_;
};

// The mobile advert SDK, offline: banners, full-screen adverts and the rewarded video show the
// game's own house adverts over the game.
class HouseAdvertSdk : public AdvertSdk, public std::enable_shared_from_this<HouseAdvertSdk> {
public:
    HouseAdvertSdk(engine::World& world, AdvertBehaviour behaviour);
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<RewardedVideo> rewardedVideo() override;
    std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, BannerPosition position) override;
    AdvertStage& stage() { return stage_; }

private:
    AdvertStage stage_;
    std::shared_ptr<RewardedVideo> rewardedVideo_;
    std::vector<std::shared_ptr<BannerView>> banners_;
};

// The second network: one video placement, ready a moment after initialising and again after
// each showing.
class HouseVideoNetwork : public VideoAdNetwork, public std::enable_shared_from_this<HouseVideoNetwork> {
public:
    HouseVideoNetwork(engine::World& world, AdvertBehaviour behaviour);
    void initialize(const std::string& gameId, bool testMode) override;
    bool isReady(const std::string& placementId) override;
    void show(const std::string& placementId) override;
    AdvertStage& stage() { return stage_; }

private:
    void prepare();
    AdvertStage stage_;
    bool initialized_ = false;
    bool ready_ = false;
    bool testMode_ = true;
};

// The third network: its full-screen advert, shown at once.
class HouseFullscreenNetwork : public FullscreenAdNetwork {
public:
    HouseFullscreenNetwork(engine::World& world, AdvertBehaviour behaviour);
    void showFullscreenAd() override;
    AdvertStage& stage() { return stage_; }

private:
    AdvertStage stage_;
};

} // namespace platform
