#pragma once

namespace engine {
class World;
}

namespace game {

// Asks the advert manager (AdManager1::instance) for a full-screen advert. While no manager
// exists nothing happens, and the caller carries on with its own steps.
void requestInterstitial(engine::World& world);

// Asks the third advert network for its full-screen advert, when the program provides one.
void requestNetworkFullscreenAd(engine::World& world);

} // namespace game
