#pragma once
#include "engine/core/World.h"
#include "platform/ads/AdvertSdk.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// Stands in for the mobile advert SDK: every full-screen advert loads at once, and each load
// and each showing is counted, so a test sees every request the advert manager passes on.
class RecordingAdvertSdk : public platform::AdvertSdk {
public:
    int interstitialLoads = 0;
    int interstitialShows = 0;
    std::vector<platform::BannerPosition> banners;

    // Full-screen requests after the manager's own load at start: each one either showed the
    // loaded advert or asked for a new one.
    int fullScreenRequests() const { return interstitialShows + interstitialLoads - 1; }

    std::shared_ptr<platform::InterstitialAd> createInterstitial(const std::string&) override {
        return std::make_shared<Interstitial>(*this);
    }
    std::shared_ptr<platform::RewardedVideo> rewardedVideo() override {
        if (!video_) video_ = std::make_shared<Video>();
        return video_;
    }
    std::shared_ptr<platform::BannerView> createBanner(const std::string&, platform::BannerPosition position) override {
        banners.push_back(position);
        return std::make_shared<Banner>();
    }

    // Provides a fresh recorder as `world`'s advert SDK and returns it.
    static RecordingAdvertSdk& installIn(engine::World& world) {
        auto sdk = std::make_shared<RecordingAdvertSdk>();
        world.services().provide<platform::AdvertSdk>(sdk);
        return *sdk;
    }

private:
    class Interstitial : public platform::InterstitialAd {
    public:
        explicit Interstitial(RecordingAdvertSdk& sdk) : sdk_(sdk) {}
        void load(const platform::AdRequest&) override {
            ++sdk_.interstitialLoads;
            loaded_ = true;
        }
        bool isLoaded() const override { return loaded_; }
        void show() override {
            ++sdk_.interstitialShows;
            loaded_ = false;
        }

    private:
        RecordingAdvertSdk& sdk_;
        bool loaded_ = false;
    };
    class Video : public platform::RewardedVideo {
    public:
        void load(const platform::AdRequest&, const std::string&) override {}
        bool isLoaded() const override { return false; }
        void show() override {}
    };
    class Banner : public platform::BannerView {
    public:
        void load(const platform::AdRequest&) override {}
        void hide() override {}
    };
    std::shared_ptr<Video> video_;
};

} // namespace testsupport
