/*
 * Passes one registry to the registrars of the route props in turn. The gates and rain switches go
 * through free functions that each add several classes; the others use a static registerClass of
 * their own.
 */
#include "game/route/props/PropsSetup.h"

#include "game/route/props/GateOpener.h"
#include "game/route/props/LevelEndZone.h"
#include "game/route/props/Lightning.h"
#include "game/route/props/RainSwitch.h"
#include "game/route/props/RainWeather.h"
#include "game/route/props/SceneMotion.h"

namespace game {

void registerRouteProps(engine::Registry& registry) {
    registerGateClasses(registry);
    registerRainSwitches(registry);
    RainWeather::registerClass(registry);
    RainOverCamera::registerClass(registry);
    Lightning::registerClass(registry);
    watertrigger::registerClass(registry);
    DeathController::registerClass(registry);
    rotatearound::registerClass(registry);
    enableobjects::registerClass(registry);
}

} // namespace game
