#pragma once
#include "engine/core/Component.h"

namespace engine {
class Registry;
}

namespace game {

// A stand that turns about the vertical axis, carrying whatever rides on it (the shop's truck).
class Turntable : public engine::Component {
public:
    float degreesPerSecond = 20; // positive: clockwise seen from above

    void update() override;

    static void registerClass(engine::Registry& registry);
};

} // namespace game
