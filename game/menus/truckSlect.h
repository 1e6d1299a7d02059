#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Registry;
}

namespace game {

// In the route play scene: activates the bus chosen in the vehicle menu ("truck" 1, 2 or 3) and
// points the chase camera at it. Any other value leaves the scene as it is.
class truckSlect : public engine::Component {
public:
    engine::Ref<engine::GameObject> suv, suv1, suv2;
    engine::Ref<engine::GameObject> chaseCamera; // carries the package's chase camera

    void start() override;

    static void registerClass(engine::Registry& registry);
};

} // namespace game
