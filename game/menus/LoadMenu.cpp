/*
 * A single button handler, registered as "LoadN", that loads the "selecttruck" scene.
 */
#include "game/menus/LoadMenu.h"

#include "engine/core/World.h"

namespace game {

void LoadMenu::LoadN() { world().loadScene("selecttruck"); }

void LoadMenu::registerClass(engine::Registry& registry) {
    registry.add<LoadMenu>("LoadMenu").op("LoadN", &LoadMenu::LoadN);
}

} // namespace game
