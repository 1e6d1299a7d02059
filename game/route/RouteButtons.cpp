/*
 * Passes each panel button press to the method of the same name on the active GamePlay. It keeps
 * no state, and a press that finds no such object throws before anything has changed.
 */
#include "game/route/RouteButtons.h"

#include "engine/core/World.h"
#include "game/route/GamePlay.h"

namespace game {

void RouteButtons::pause() { chosenBus().pause(); }
void RouteButtons::Resume() { chosenBus().Resume(); }
void RouteButtons::Restart() { chosenBus().Restart(); }
void RouteButtons::MainMenu() { chosenBus().MainMenu(); }
void RouteButtons::Next() { chosenBus().Next(); }

GamePlay& RouteButtons::chosenBus() const {
    auto* play = world().findObjectOfType<GamePlay>(); // active objects only: the chosen bus
    if (!play) throw engine::MissingReference("no active bus with a GamePlay for the panel buttons of '" + gameObject().path() + "'");
    return *play;
}

// Buttons reach these handlers by the names given here, so a rename must be made in the scene as
// well.
void RouteButtons::registerClass(engine::Registry& registry) {
    registry.add<RouteButtons>("RouteButtons")
        .op("pause", &RouteButtons::pause)
        .op("Resume", &RouteButtons::Resume)
        .op("Restart", &RouteButtons::Restart)
        .op("MainMenu", &RouteButtons::MainMenu)
        .op("Next", &RouteButtons::Next);
}

} // namespace game
