#pragma once
#include "engine/core/Component.h"

namespace engine {
class Registry;
}

namespace game {

class GamePlay;

// The play scene's panel buttons. The scene holds three buses and only the chosen one is
// active, so the buttons cannot name one bus's GamePlay: each press finds the active one.
class RouteButtons : public engine::Component {
public:
    void pause();
    void Resume();
    void Restart();
    void MainMenu();
    void Next();

    static void registerClass(engine::Registry& registry);

private:
    GamePlay& chosenBus() const;
};

} // namespace game
