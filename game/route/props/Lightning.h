#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"

namespace engine {
class Registry;
}

namespace game {

// Lightning while it rains: every few seconds of game time (a random wait between the two
// intervals) the scene's ambient light flashes bright for a moment. It stays dark while the
// game is paused, and the light is back as it was when the flash ends or the rain stops.
class Lightning : public engine::Component {
public:
    float minInterval = 5;  // seconds between flashes
    float maxInterval = 14;
    float flashSeconds = 0.18f;
    engine::Color flashAmbient{1.1f, 1.1f, 1.25f, 1};

    void onEnable() override;
    void update() override;
    void onDisable() override;

    bool flashing() const { return flashing_; }

    static void registerClass(engine::Registry& registry);

private:
    void beginFlash();
    void endFlash();

    float untilNext_ = 0;
    float flashLeft_ = 0;
    bool flashing_ = false;
    engine::Color ambientBefore_;
};

} // namespace game
