#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
class GameObject;
class Registry;
}

namespace game {

// Water beside the road: when the bus drives in, the level's time-out panel shows and a
// full-screen advert is requested. The game goes on running (the countdown keeps falling).
class watertrigger : public engine::Component {
public:
    engine::Ref<engine::GameObject> endgame;

    void onTriggerEnter(engine::Collider& other) override;
    static void registerClass(engine::Registry& registry);
};

// A luggage-loss zone: when the luggage falls in, the time-out panel shows, a full-screen advert
// is requested, the game stops (time scale 0) and the bus leaves steering-wheel mode.
class DeathController : public engine::Component {
public:
    engine::Ref<engine::GameObject> endgame;
    engine::Ref<engine::GameObject> Steer; // carries the bus's changecontrol

    void onTriggerEnter(engine::Collider& other) override;
    static void registerClass(engine::Registry& registry);
};

} // namespace game
