/*
 * Two trigger zones that bring up the end panel and request an advert, one reacting to the bus and
 * one to luggage. Neither remembers having fired, so each matching entry repeats its steps.
 */
#include "game/route/props/LevelEndZone.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/ads/AdRequests.h"
#include "game/route/changecontrol.h"

namespace game {

void watertrigger::onTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().compareTag("bus")) return;
    endgame->setActive(true);
    requestInterstitial(world());
}

void watertrigger::registerClass(engine::Registry& registry) {
    registry.add<watertrigger>("watertrigger").field("endgame", &watertrigger::endgame);
}

void DeathController::onTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().compareTag("luggage")) return;
    endgame->setActive(true);
    requestInterstitial(world());
    world().time().setTimeScale(0);
    // This lookup comes last: if Steer carries no changecontrol, the throw happens with the panel
    // already shown and time already stopped.
    auto* control = Steer->getComponent<changecontrol>();
    if (!control) throw engine::MissingReference("'" + Steer->path() + "' has no changecontrol");
    control->hidesteering();
}

void DeathController::registerClass(engine::Registry& registry) {
    registry.add<DeathController>("DeathController")
        .field("endgame", &DeathController::endgame)
        .field("Steer", &DeathController::Steer);
}

} // namespace game
