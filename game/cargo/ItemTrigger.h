#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
class Registry;
}

namespace game {

class ItemManager;

// A trigger volume that scores cargo entering it and refuels the player's truck.
class ItemTrigger : public engine::Component {
public:
    engine::Ref<ItemManager> manager; // set in the scene or found at start

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;

    static void registerClass(engine::Registry& registry);

private:
    void score(engine::GameObject& cargo);
    void refuel();
};

} // namespace game
