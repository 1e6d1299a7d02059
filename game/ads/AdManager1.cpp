/*
 * Keeps one advert manager alive across scenes and passes show and load requests to the advert SDK
 * service. awake settles which manager stays and completes its settings, then start uses those
 * settings to request the rewarded video, the interstitial and the banner. The SDK handles are
 * static and shared, and the surviving manager releases them when it is destroyed. SDK events come
 * back through callbacks that hold a Ref to the manager and look it up again at each call. Without
 * an SDK service the load calls return quietly and the show calls have nothing to show.
 */
#include "game/ads/AdManager1.h"

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reachability.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/ui/Gui.h"
#include "platform/ads/AdvertSdk.h"
#include "platform/services/Deployment.h"

namespace game {

engine::Ref<AdManager1> AdManager1::instance;
std::shared_ptr<platform::RewardedVideo> AdManager1::rewardBasedVideo;
std::shared_ptr<platform::BannerView> AdManager1::bannerView;
std::shared_ptr<platform::InterstitialAd> AdManager1::interstitial;

void AdManager1::awake() {
    // A second manager destroys its whole game object and must return at once, before it can
    // replace `instance` or touch its own members again.
    if (instance && instance.get() != this) {
        world().destroyImmediate(gameObject());
        return;
    }
    world().dontDestroyOnLoad(gameObject());
    instance = engine::Ref<AdManager1>(this);
    // Has to happen before start, which passes the advert ids and the banner position to the SDK.
    takeDeployment();
}

void AdManager1::takeDeployment() {
    if (!world().services().has<platform::Deployment>()) return;
    const platform::Deployment& deployment = *world().service<platform::Deployment>();
    platform::fillIfEmpty(bannerAdId, deployment.bannerAdId);
    platform::fillIfEmpty(interstitialAdId, deployment.interstitialAdId);
    platform::fillIfEmpty(rewardVideoAdId, deployment.rewardVideoAdId);
    // For the flags the deployment wins: a value set there replaces the scene's, and the scene's
    // stays only where the deployment has none. The ids above work the other way round.
    isDebug = deployment.adsDebugPanel.value_or(isDebug);
    isOnTop = deployment.bannerOnTop.value_or(isOnTop);
}

void AdManager1::start() {
    gameObject().name = "AdManager1";
    loadRewardVideo();
    loadInterstitial();
    showBannerAd();
    // Still null when loadRewardVideo found no SDK service, and then there is nothing to attach
    // handlers to.
    if (!rewardBasedVideo) return;
    // The handlers capture a Ref instead of `this`, because the SDK handle may outlive the
    // manager; a late event then finds null and is dropped.
    engine::Ref<AdManager1> self(this);
    rewardBasedVideo->onRewarded = [self](const std::string& type, double amount) {
        if (auto* manager = self.get()) manager->onRewardedVideoEvent(type, amount);
    };
    rewardBasedVideo->onClosed = [self] {
        if (auto* manager = self.get()) manager->onadclosed();
    };
}

void AdManager1::onDestroy() {
    // A duplicate removed in awake ends here while another manager is live, so it cannot release
    // the handles that manager is using. An `instance` that already reads as empty passes through
    // to the cleanup.
    if (instance.get() != this && instance) return;
    // The manager lives as long as its world; the handles go with it.
    instance = nullptr;
    rewardBasedVideo.reset();
    bannerView.reset();
    interstitial.reset();
}

// Shows an advert that is already loaded; otherwise it only requests one, and this call shows
// nothing. No handler here shows it on arrival, so the caller has to ask again.
void AdManager1::showInterstitial() {
    if (interstitial && interstitial->isLoaded())
        interstitial->show();
    else
        loadInterstitial();
}

void AdManager1::loadInterstitial() {
    auto* sdk = world().service<platform::AdvertSdk>();
    if (!sdk) return;
    // Each call makes a new interstitial and drops the shared hold on the previous one, so the
    // handlers must be attached again, which is done before the load starts.
    interstitial = sdk->createInterstitial(interstitialAdId);
    engine::Ref<AdManager1> self(this);
    interstitial->onOpening = [self] {
        if (auto* manager = self.get()) manager->onInterstitialEvent();
    };
    interstitial->onClosed = [self] {
        if (auto* manager = self.get()) manager->onInterstitialCloseEvent();
    };
    interstitial->load(platform::AdRequest{});
}

// Follows the same rule as showInterstitial: a video that is not ready is requested, not shown
// later by itself.
void AdManager1::showRewardVideo() {
    if (rewardBasedVideo && rewardBasedVideo->isLoaded())
        rewardBasedVideo->show();
    else
        loadRewardVideo();
}

void AdManager1::loadRewardVideo() {
    auto* sdk = world().service<platform::AdvertSdk>();
    if (!sdk) return;
    rewardBasedVideo = sdk->rewardedVideo();
    rewardBasedVideo->load(platform::AdRequest{}, rewardVideoAdId);
}

void AdManager1::showBannerAd() {
    auto* sdk = world().service<platform::AdvertSdk>();
    if (!sdk) return;
    // Creates a new banner at each call, so a changed isOnTop takes effect the next time this
    // runs, not on the banner already made.
    bannerView = sdk->createBanner(bannerAdId, isOnTop ? platform::BannerPosition::Top : platform::BannerPosition::Bottom);
    bannerView->load(platform::AdRequest{});
}

void AdManager1::hideBannerAd() {
    if (bannerView) bannerView->hide();
}

// Any state but NotReachable counts, so the result does not tell one kind of connection from
// another.
bool AdManager1::isWifi_OR_Data_Availble() {
    return engine::internetReachability() != engine::NetworkReachability::NotReachable;
}

engine::Routine AdManager1::OpenMenuScene(float waitTime, bool IsFromXml) {
    co_await engine::WaitForSeconds{waitTime};
    // Checked after the wait, not before it: when several of these routines overlap, the first to
    // wake sets the flag and the others stop here.
    if (IsMenuLoaded) co_return;
    engine::Log::info(std::string("-------- CallToOpenMenuScene IsFromXml=") + (IsFromXml ? "True" : "False"));
    cancelInvoke("OpenMenuScene");
    IsMenuLoaded = true;
}

void AdManager1::onInterstitialEvent() { engine::Log::info("OnAdLoaded event received."); }
void AdManager1::onInterstitialCloseEvent() { engine::Log::info("OnAdLoaded event received."); }

void AdManager1::onRewardedVideoEvent(const std::string& type, double amount) {
    showRewardedVideoText = "Rewarded Video Reward: " + engine::formatDouble(amount) + " " + type;
}

void AdManager1::onadclosed() {}

void AdManager1::onGUI() {
    if (!isDebug) return;
    engine::Gui& gui = engine::Gui::of(world());
    struct DebugButton {
        float x, y;
        const char* label;
        void (AdManager1::*action)();
    };
    // Two columns at x 20 and 200 with rows 80 apart; at 100 by 60 each, buttons in a column have
    // a gap of 20 between them.
    static constexpr DebugButton buttons[] = {
        {20, 0, "Load Full", nullptr},
        {20, 80, "Load Video", &AdManager1::loadRewardVideo},
        {20, 160, "Show Banner", &AdManager1::showBannerAd},
        {200, 0, "Show Full", &AdManager1::showInterstitial},
        {200, 80, "Show Video", &AdManager1::showRewardVideo},
        {200, 160, "Hide Banner", &AdManager1::hideBannerAd},
    };
    // button() comes first in the condition, so an entry with a null action is still drawn;
    // pressing it does nothing.
    for (const DebugButton& b : buttons)
        if (gui.button({b.x, b.y, 100, 60}, b.label) && b.action) (this->*b.action)();
}

// The strings are the names the registry knows, separate from the C++ members: a member can be
// renamed freely while its string stays.
void AdManager1::registerClass(engine::Registry& registry) {
    registry.add<AdManager1>("AdManager1")
        .field("IsMenuLoaded", &AdManager1::IsMenuLoaded)
        .field("showRewardedVideoText", &AdManager1::showRewardedVideoText)
        .field("bannerAdId", &AdManager1::bannerAdId)
        .field("interstitialAdId", &AdManager1::interstitialAdId)
        .field("rewardVideoAdId", &AdManager1::rewardVideoAdId)
        .field("isDebug", &AdManager1::isDebug)
        .field("isOnTop", &AdManager1::isOnTop)
        .op("showInterstitial", &AdManager1::showInterstitial)
        .op("loadInterstitial", &AdManager1::loadInterstitial)
        .op("showRewardVideo", &AdManager1::showRewardVideo)
        .op("loadRewardVideo", &AdManager1::loadRewardVideo)
        .op("showBannerAd", &AdManager1::showBannerAd)
        .op("hideBannerAd", &AdManager1::hideBannerAd);
}

} // namespace game
