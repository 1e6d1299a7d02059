#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Registry;
}

namespace game {

// Main-menu buttons that open the vehicle menu behind a loading overlay, and quit.
class MainMenu : public engine::Component {
public:
    engine::Ref<engine::GameObject> Loading;

    void LoadLevel();
    void Exit();

    static void registerClass(engine::Registry& registry);
};

} // namespace game
