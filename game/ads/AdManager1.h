#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <memory>
#include <string>

namespace engine {
class Registry;
}

namespace platform {
class BannerView;
class InterstitialAd;
class RewardedVideo;
}

namespace game {

// The one way into the mobile advert SDK: a banner from the first scene on, full-screen adverts
// on request, a rewarded video. The first manager survives every scene load; any later one
// removes itself on creation. Callers reach it through `instance`.
class AdManager1 : public engine::Component {
public:
    bool IsMenuLoaded = false;
    std::string showRewardedVideoText = "Show Rewarded Video";
    // Advert units: the scene's value, else the deployment's; never logged or shown.
    std::string bannerAdId;
    std::string interstitialAdId;
    std::string rewardVideoAdId;
    bool isDebug = false;
    bool isOnTop = false;

    // The live manager (absent until the first scene has made one) and the SDK handles.
    static engine::Ref<AdManager1> instance;
    static std::shared_ptr<platform::RewardedVideo> rewardBasedVideo;
    static std::shared_ptr<platform::BannerView> bannerView;
    static std::shared_ptr<platform::InterstitialAd> interstitial;

    void awake() override;
    void start() override;
    void onGUI() override;
    void onDestroy() override;

    void showInterstitial();
    void loadInterstitial();
    void showRewardVideo();
    void loadRewardVideo();
    void showBannerAd();
    void hideBannerAd();
    bool isWifi_OR_Data_Availble();
    engine::Routine OpenMenuScene(float waitTime, bool IsFromXml);

    // SDK event handlers.
    void onInterstitialEvent();
    void onInterstitialCloseEvent();
    void onRewardedVideoEvent(const std::string& type, double amount);
    void onadclosed();

    static void registerClass(engine::Registry& registry);

private:
    void takeDeployment();
};

} // namespace game
