/*
 * Registers the canvas with the world's UI system on joining and removes it on leaving; in a world
 * without that system both do nothing.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void Canvas::joinSystems() {
    if (auto* ui = world().system<UiSystem>()) ui->addCanvas(*this);
}

void Canvas::leaveSystems() {
    if (auto* ui = world().system<UiSystem>()) ui->removeCanvas(*this);
}

void Canvas::registerClass(Registry& registry) {
    registry.add<Canvas>("Canvas").field("sortingOrder", &Canvas::sortingOrder);
}

} // namespace engine
