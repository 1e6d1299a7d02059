#pragma once
#include "engine/core/Component.h"

namespace engine {
class Registry;
}

namespace game {

// A button that only opens the vehicle menu.
class LoadMenu : public engine::Component {
public:
    void LoadN();

    static void registerClass(engine::Registry& registry);
};

} // namespace game
