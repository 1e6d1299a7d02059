#pragma once
#include <functional>
#include <memory>
#include <string>

namespace platform {

// The mobile advert SDK as the advert manager uses it, reached as world.service<AdvertSdk>().
// Every event is delivered on the game loop, between frames.

// A plain request with no options.
struct AdRequest {};

enum class BannerPosition { Top, Bottom };

// One full-screen advert for one advert unit.
class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    std::function<void()> onLoaded, onFailedToLoad, onOpening, onClosed;
};

// The SDK's single rewarded-video object.
class RewardedVideo {
public:
    virtual ~RewardedVideo() = default;
    virtual void load(const AdRequest& request, const std::string& adUnitId) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    std::function<void()> onLoaded, onFailedToLoad, onOpening, onClosed;
    // Only when the video played to its end: the reward type and amount.
    std::function<void(const std::string& type, double amount)> onRewarded;
};

// A standard-size banner; shown by the SDK once it has loaded.
class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual void hide() = 0;
};

class AdvertSdk {
public:
    virtual ~AdvertSdk() = default;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
    virtual std::shared_ptr<RewardedVideo> rewardedVideo() = 0;
    virtual std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, BannerPosition position) = 0;
};

// The second advert network: one video placement, shown from a button.
class VideoAdNetwork {
public:
    virtual ~VideoAdNetwork() = default;
    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool isReady(const std::string& placementId) = 0;
    virtual void show(const std::string& placementId) = 0;
};

// The third advert network: its one full-screen advert.
class FullscreenAdNetwork {
public:
    virtual ~FullscreenAdNetwork() = default;
    virtual void showFullscreenAd() = 0;
};

} // namespace platform
