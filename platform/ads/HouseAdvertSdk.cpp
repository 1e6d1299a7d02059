/*
 * Plays the part of three advert networks with adverts read from content. Each network owns an
 * AdvertStage, which checks identifiers, delays load results on the overlay's timer and puts
 * full-screen layers on the overlay. Interstitials and the rewarded video go from loading to
 * loaded to showing, and return to idle when their layer closes. Delayed callbacks are tied to
 * weak pointers, so an advert or network that is gone by then gets no event; this needs those
 * objects to be owned by a shared_ptr.
 */
#include "platform/ads/HouseAdvertSdk.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "platform/ads/AdvertLayers.h"
#include "platform/services/PlatformOverlay.h"

namespace platform {

namespace {

// Handlers the game left unset are skipped, as calling an empty std::function throws.
void fire(const std::function<void()>& event) {
    if (event) event();
}

// Where an advert is in its life: requested, loaded (or failed), shown.
enum class AdState { Idle, Loading, Loaded, Failed, Showing };

// A full-screen advert or video loads the same way: after the simulated latency it is loaded when
// the load went well and its unit is configured, else failed; a load overtaken by a show is dropped.
template <class Ad>
void startLoading(Ad& ad, AdState& state, AdvertStage& stage, const std::string& unitId, const char* what) {
    state = AdState::Loading;
    // Checked at once, so a missing unit is logged when the load is asked for, but the failure
    // event still comes after the latency like any other.
    const bool configured = stage.configured(unitId, what);
    // ad and state are captured by reference, and state is a member of ad. The weak pointer passed
    // along drops the callback if the advert has expired.
    stage.afterLoad(ad.weak_from_this(), [&ad, &state, configured](bool ok) {
        // An interstitial may be asked to load twice in a row: the first result settles the state,
        // and the second finds it no longer Loading and fires nothing.
        if (state != AdState::Loading) return;
        state = ok && configured ? AdState::Loaded : AdState::Failed;
        fire(state == AdState::Loaded ? ad.onLoaded : ad.onFailedToLoad);
    });
}

class HouseInterstitial : public InterstitialAd, public std::enable_shared_from_this<HouseInterstitial> {
public:
    // The SDK is held weakly, so an advert the game keeps does not keep the SDK alive. Once the
    // SDK is gone, load and show do nothing.
    HouseInterstitial(std::weak_ptr<HouseAdvertSdk> sdk, std::string unitId)
        : sdk_(std::move(sdk)), unitId_(std::move(unitId)) {}

    void load(const AdRequest&) override {
        auto sdk = sdk_.lock();
        if (!sdk || state_ == AdState::Showing) return;
        startLoading(*this, state_, sdk->stage(), unitId_, "full-screen advert unit");
    }
    bool isLoaded() const override { return state_ == AdState::Loaded; }
    void show() override {
        auto sdk = sdk_.lock();
        if (!sdk || state_ != AdState::Loaded) return;
        // From here isLoaded() is false and both load and show are refused until the layer closes.
        state_ = AdState::Showing;
        std::weak_ptr<HouseInterstitial> self = weak_from_this();
        // A play time of 0 makes this a plain advert, so no played-to-end callback is passed.
        sdk->stage().present("Advert", 0, {}, {}, [self] {
            if (auto ad = self.lock()) {
                ad->state_ = AdState::Idle; // shown once; a new one is created for the next
                fire(ad->onClosed);
            }
        });
        // Fired within show() itself, after the layer has been handed to the overlay.
        fire(onOpening);
    }

private:
    std::weak_ptr<HouseAdvertSdk> sdk_;
    std::string unitId_;
    AdState state_ = AdState::Idle;
};

class HouseRewardedVideo : public RewardedVideo, public std::enable_shared_from_this<HouseRewardedVideo> {
public:
    explicit HouseRewardedVideo(std::weak_ptr<HouseAdvertSdk> sdk) : sdk_(std::move(sdk)) {}

    void load(const AdRequest&, const std::string& adUnitId) override {
        auto sdk = sdk_.lock();
        // A request during a load is ignored here, so the load under way still delivers its one
        // result. A request when already loaded starts over, and isLoaded() is false until that
        // finishes.
        if (!sdk || state_ == AdState::Showing || state_ == AdState::Loading) return;
        startLoading(*this, state_, sdk->stage(), adUnitId, "rewarded video unit");
    }
    bool isLoaded() const override { return state_ == AdState::Loaded; }
    void show() override {
        auto sdk = sdk_.lock();
        if (!sdk || state_ != AdState::Loaded) return;
        state_ = AdState::Showing;
        HouseAdverts& adverts = sdk->stage().adverts();
        // Type and amount are read once as the video opens and copied into the callback, so the
        // reward paid is the one named in the countdown.
        const std::string type = adverts.rewardType();
        const double amount = adverts.rewardAmount();
        std::weak_ptr<HouseRewardedVideo> self = weak_from_this();
        sdk->stage().present(
            "Video", sdk->stage().behaviour().videoSeconds, engine::formatDouble(amount) + " " + type,
            [self, type, amount] {
                // Called from the layer's tick at the end of the video, so onRewarded comes before
                // onClosed. A skipped video fires onClosed alone.
                if (auto video = self.lock(); video && video->onRewarded) video->onRewarded(type, amount);
            },
            [self] {
                if (auto video = self.lock()) {
                    // Idle is set before the event, so an onClosed handler can ask for the next
                    // video at once; load refuses while the state is Showing.
                    video->state_ = AdState::Idle;
                    fire(video->onClosed);
                }
            });
        fire(onOpening);
    }

private:
    std::weak_ptr<HouseAdvertSdk> sdk_;
    AdState state_ = AdState::Idle;
};

class HouseBanner : public BannerView, public std::enable_shared_from_this<HouseBanner> {
public:
    HouseBanner(std::weak_ptr<HouseAdvertSdk> sdk, std::string unitId, BannerPosition position)
        : sdk_(std::move(sdk)), unitId_(std::move(unitId)), position_(position) {}

    void load(const AdRequest&) override {
        auto sdk = sdk_.lock();
        if (!sdk) return;
        // Loading again undoes an earlier hide().
        hidden_ = false;
        const bool configured = sdk->stage().configured(unitId_, "banner unit");
        sdk->stage().afterLoad(weak_from_this(), [this, configured](bool ok) {
            auto sdk = sdk_.lock();
            // hide() may have come during the latency, or an earlier load may already have put the
            // strip up. In both cases no layer is added, so there is one strip at most.
            if (!sdk || !ok || !configured || hidden_ || layer_) return;
            layer_ = std::make_shared<BannerLayer>(sdk->stage().adverts(), position_);
            sdk->stage().overlay().add(layer_);
        });
    }
    void hide() override {
        // Also stops a load still under way, which has no layer to remove yet.
        hidden_ = true;
        auto sdk = sdk_.lock();
        // The layer is found by its address, so layer_ is let go only after the removal.
        if (sdk && layer_) sdk->stage().overlay().remove(layer_.get());
        layer_.reset();
    }

private:
    std::weak_ptr<HouseAdvertSdk> sdk_;
    std::string unitId_;
    BannerPosition position_;
    bool hidden_ = false;
    std::shared_ptr<BannerLayer> layer_;
};

} // namespace

AdvertStage::AdvertStage(engine::World& world, AdvertBehaviour behaviour)
    : world_(world), behaviour_(behaviour), adverts_(HouseAdverts::load(world.options().contentDir)) {
    // Now rather than on first use, which may come from inside a system's own frame step.
    PlatformOverlay::of(world);
}

PlatformOverlay& AdvertStage::overlay() { return PlatformOverlay::of(world_); }

bool AdvertStage::configured(const std::string& identifier, const std::string& what) {
    // insert reports true only for a new entry, so each kind of identifier is logged once per
    // stage however often it is asked about.
    if (!identifier.empty()) return true;
    // The identifier itself is never written anywhere; only that it is missing.
    if (reported_.insert(what).second) engine::Log::info("adverts: the " + what + " is not configured; none is shown");
    return false;
}

void AdvertStage::afterLoad(std::weak_ptr<void> alive, std::function<void(bool)> done) {
    // The outcome is fixed when the load is asked for; a later change to failLoads affects later
    // loads only.
    const bool ok = !behaviour_.failLoads;
    overlay().after(behaviour_.loadSeconds, [alive = std::move(alive), done = std::move(done), ok] {
        if (alive.lock()) done(ok);
    });
}

std::shared_ptr<FullScreenAdvertLayer> AdvertStage::present(std::string tag, float playSeconds, std::string rewardText,
                                                            std::function<void()> onPlayedToEnd,
                                                            std::function<void()> onClosed) {
    FullScreenAdvertLayer::Setup setup;
    setup.advert = adverts_.next();
    setup.tag = std::move(tag);
    setup.closeDelaySeconds = behaviour_.closeDelaySeconds;
    setup.playSeconds = playSeconds;
    setup.rewardText = std::move(rewardText);
    setup.onPlayedToEnd = std::move(onPlayedToEnd);
    setup.onClosed = std::move(onClosed);
    auto layer = std::make_shared<FullScreenAdvertLayer>(std::move(setup));
    overlay().add(layer);
    return layer;
}

HouseAdvertSdk::HouseAdvertSdk(engine::World& world, AdvertBehaviour behaviour) : stage_(world, behaviour) {}

std::shared_ptr<InterstitialAd> HouseAdvertSdk::createInterstitial(const std::string& adUnitId) {
    // weak_from_this() is empty unless a shared_ptr owns the SDK, and the advert would then never
    // load.
    return std::make_shared<HouseInterstitial>(weak_from_this(), adUnitId);
}

std::shared_ptr<RewardedVideo> HouseAdvertSdk::rewardedVideo() {
    // Made on first request, since weak_from_this() is still empty inside the constructor. Later
    // calls return the same object, with its state and handlers.
    if (!rewardedVideo_) rewardedVideo_ = std::make_shared<HouseRewardedVideo>(weak_from_this());
    return rewardedVideo_;
}

std::shared_ptr<BannerView> HouseAdvertSdk::createBanner(const std::string& adUnitId, BannerPosition position) {
    // The SDK keeps every banner it made: one the game stops holding stays on screen.
    banners_.push_back(std::make_shared<HouseBanner>(weak_from_this(), adUnitId, position));
    return banners_.back();
}

HouseVideoNetwork::HouseVideoNetwork(engine::World& world, AdvertBehaviour behaviour) : stage_(world, behaviour) {}

void HouseVideoNetwork::initialize(const std::string& gameId, bool testMode) {
    // As the real networks do: the first initialisation holds for the whole run.
    if (initialized_) return;
    testMode_ = testMode;
    // An empty identifier leaves initialized_ false, so a later call with a set one still takes
    // effect, along with its test mode.
    initialized_ = stage_.configured(gameId, "second network's game identifier");
    if (initialized_) prepare();
}

// Starts the next load. If it fails, ready_ stays false, and nothing here tries again by itself.
void HouseVideoNetwork::prepare() {
    ready_ = false;
    stage_.afterLoad(weak_from_this(), [this](bool ok) { ready_ = ok; });
}

bool HouseVideoNetwork::isReady(const std::string& placementId) {
    // The placement is checked last, so a missing one is logged only once a video is ready.
    return initialized_ && ready_ && stage_.configured(placementId, "second network's placement");
}

void HouseVideoNetwork::show(const std::string& placementId) {
    if (!isReady(placementId)) return;
    // Cleared before presenting, so a second show() is refused while the video is up. Closing the
    // layer calls prepare(), and the next video is ready after the load time, 1 second by default.
    ready_ = false;
    std::weak_ptr<HouseVideoNetwork> self = weak_from_this();
    stage_.present(testMode_ ? "Video (test)" : "Video", stage_.behaviour().videoSeconds, {}, {}, [self] {
        if (auto network = self.lock()) network->prepare();
    });
}

HouseFullscreenNetwork::HouseFullscreenNetwork(engine::World& world, AdvertBehaviour behaviour)
    : stage_(world, behaviour) {}

// Needs no identifier and no load, and passes no callbacks, so the caller is not told when the
// advert closes.
void HouseFullscreenNetwork::showFullscreenAd() { stage_.present("Advert", 0, {}, {}, {}); }

} // namespace platform
