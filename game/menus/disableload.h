#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace engine {
class Registry;
}

namespace game {

// An overlay that hides itself 0.15 s of game time after its scene starts. It does not touch the
// time scale, so while that is 0 the overlay stays.
class disableload : public engine::Component {
public:
    void start() override;
    engine::Routine disableme();

    static void registerClass(engine::Registry& registry);
};

} // namespace game
