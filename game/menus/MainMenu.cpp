/*
 * LoadLevel raises the overlay before it asks for the "selecttruck" scene, and Exit asks the world
 * to quit; both are registered as ops.
 */
#include "game/menus/MainMenu.h"

#include "engine/core/World.h"

namespace game {

void MainMenu::LoadLevel() {
    Loading->setActive(true);
    world().loadScene("selecttruck");
}

void MainMenu::Exit() { world().quit(); }

void MainMenu::registerClass(engine::Registry& registry) {
    registry.add<MainMenu>("MainMenu")
        .field("Loading", &MainMenu::Loading)
        .op("LoadLevel", &MainMenu::LoadLevel)
        .op("Exit", &MainMenu::Exit);
}

} // namespace game
