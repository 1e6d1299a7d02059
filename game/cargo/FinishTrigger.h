#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <cstdint>

namespace engine {
class Collider;
class GameObject;
class Registry;
}

namespace game {

class ItemManager;

// The finish zone. The first entry of the player's truck or of a cargo item pays the award,
// saves the coins and the best time, and 3 s later stops the truck; it pays once per scene load.
class FinishTrigger : public engine::Component {
public:
    engine::Ref<engine::GameObject> FinishMenu; // optional
    int32_t AwardedScore = 4300;
    bool Entered = false;
    engine::Ref<ItemManager> manager; // set in the scene or found at start

    void start() override;
    void onTriggerEnter(engine::Collider& other) override;

    engine::Routine Finishing();

    static void registerClass(engine::Registry& registry);

private:
    void finish();
    void stopTruck();
};

} // namespace game
