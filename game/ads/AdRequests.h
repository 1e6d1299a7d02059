#pragma once

namespace engine {
class World;
}

namespace game {

// What the advert manager offers to the places that ask for a full-screen advert. The advert
// manager component implements it; callers find it in the running scene, so a scene (or a test)
// without one simply shows no advert.
class InterstitialService {
public:
    virtual ~InterstitialService() = default;
    virtual void showInterstitial() = 0;
};

// The third advert network's one call: show its full-screen advert.
class FullscreenAdNetwork {
public:
    virtual ~FullscreenAdNetwork() = default;
    virtual void showFullscreenAd() = 0;
};

// Shows a full-screen advert through the advert manager when one is running; otherwise nothing
// happens and the caller carries on with its own steps.
void requestInterstitial(engine::World& world);

// Asks the third advert network for its full-screen advert, when that network is present.
void requestNetworkFullscreenAd(engine::World& world);

} // namespace game
