#pragma once
#include "engine/core/Component.h"

namespace engine {
class GameObject;
class Registry;
}

namespace game {

// The menu's control-scheme buttons: 0 arrow buttons, 1 steering wheel, 2 tilt.
class ControllSelection : public engine::Component {
public:
    // Stores the scheme under "Controll"; the trucks' InputSystem reads it when a scene starts.
    void SelectControl(int id);
    // Hides a menu panel.
    void SetFalse(engine::GameObject* target);

    static void registerClass(engine::Registry& registry);
};

} // namespace game
