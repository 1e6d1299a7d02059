#pragma once
#include "engine/core/Component.h"

namespace engine {
class Registry;
}

namespace game {

// Turns the truck's on-screen controls on once the player has chosen a control scheme in the
// cargo menu ("Controll" stored): the InputSystem beside it then starts in Mobile mode with that
// scheme's panel. Without a choice the keyboard drives, as on a desktop. Sits on the control
// object next to the InputSystem.
class OnScreenControls : public engine::Component {
public:
    void start() override;

    static void registerClass(engine::Registry& registry);
};

} // namespace game
