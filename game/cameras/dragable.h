#pragma once
#include "engine/core/Component.h"

namespace engine {
class Registry;
}

namespace game {

// The race-mode switch the driving buttons call: while racing the orbit cameras give way to the
// chase view, and touches no longer drag them.
class dragable : public engine::Component {
public:
    // True between `race` and `brake`; shared by every instance.
    static bool racevar;

    void start() override;
    void race();
    void brake();

    static void registerClass(engine::Registry& registry);
};

} // namespace game
