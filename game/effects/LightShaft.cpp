/*
 * Fades a shaft's tint by its distance from the main camera. start() launches findCamera, which
 * fetches the renderer and, at the end of the frame, the first target; update() does nothing until
 * that target exists and the shaft is on screen. From then on it measures the distance and moves
 * the alpha one step per frame towards its end.
 */
#include "game/effects/LightShaft.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/cameras/LightManager.h"
#include "game/effects/tint_color.h"

#include <glm/geometric.hpp>

namespace game {

void LightShaft::start() { startRoutine(findCamera(), "findCamera"); }

engine::Routine LightShaft::findCamera() {
    mr = getComponent<engine::MeshRenderer>();
    co_await engine::EndOfFrame{};
    if (engine::Camera* camera = mainCamera_.current(world())) target = &camera->gameObject();
}

void LightShaft::update() {
    if (!target || !canCompute) return;
    // Follows a switch of the main camera; with no current camera the last target stays in use.
    if (engine::Camera* camera = mainCamera_.current(world())) target = &camera->gameObject();
    distance = glm::distance(transform().position(), target->transform().position());
    if (!mr) throw engine::MissingReference("mr: no mesh renderer to fade");
    if (!tinted_.taken()) tinted_.take(mr->material()); // its own copy, so shafts fade apart
    const float alpha = tinted_.tint().a;
    // At 30 per second and a frame of 0.02 s the step is 0.6, so a fade in from 0 goes to 0.6 and
    // then 1.2, where the test below stops it.
    const float step = fadeSpeed * world().time().deltaTime();
    // The alpha is left unclamped: the last step may pass 1 or 0, and there it rests.
    if (distance > startDistance && alpha < 1) tinted_.setTint({1, 1, 1, alpha + step});
    else if (distance <= startDistance && alpha > 0) tinted_.setTint({1, 1, 1, alpha - step});
}

void LightShaft::registerClass(engine::Registry& registry) {
    registry.add<LightShaft>("LightShaft")
        .field("target", &LightShaft::target)
        .field("manager", &LightShaft::manager)
        .field("startDistance", &LightShaft::startDistance)
        .field("fadeSpeed", &LightShaft::fadeSpeed)
        .field("distance", &LightShaft::distance)
        .field("mr", &LightShaft::mr)
        .field("canCompute", &LightShaft::canCompute)
        .routine("findCamera", &LightShaft::findCamera);
}

} // namespace game
