#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"

#include <memory>

namespace engine {
class AudioClip;
class AudioSource;
class Registry;
}

namespace game {

// Lightning while it rains: every few seconds of game time (a random wait between the two
// intervals) the scene's ambient light flashes bright for a moment. It stays dark while the
// game is paused, and the light is back as it was when the flash ends or the rain stops. Thunder
// follows each flash a moment later (the storm is a little way off); none comes once the rain
// has stopped.
class Lightning : public engine::Component {
public:
    float minInterval = 5;  // seconds between flashes
    float maxInterval = 14;
    float flashSeconds = 0.18f;
    engine::Color flashAmbient{1.1f, 1.1f, 1.25f, 1};
    std::shared_ptr<engine::AudioClip> thunder; // unset: silent flashes
    float minThunderDelay = 0.6f;               // seconds from the flash to its thunder
    float maxThunderDelay = 2.5f;
    float thunderVolume = 0.8f;

    void awake() override;
    void onEnable() override;
    void update() override;
    void onDisable() override;

    bool flashing() const { return flashing_; }
    bool thunderComing() const { return thunderIn_ > 0; }

    static void registerClass(engine::Registry& registry);

private:
    void beginFlash();
    void endFlash();

    engine::AudioSource* thunderSource_ = nullptr;
    float thunderIn_ = 0; // seconds until the last flash's thunder; 0: none coming
    float untilNext_ = 0;
    float flashLeft_ = 0;
    bool flashing_ = false;
    engine::Color ambientBefore_;
};

} // namespace game
