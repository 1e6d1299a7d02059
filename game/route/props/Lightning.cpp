#include "game/route/props/Lightning.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

#include <algorithm>

namespace game {

void Lightning::onEnable() { untilNext_ = world().randomRange(minInterval, std::max(minInterval, maxInterval)); }

void Lightning::update() {
    const float dt = world().time().deltaTime();
    if (flashing_) {
        flashLeft_ -= dt;
        if (flashLeft_ <= 0) endFlash();
        return;
    }
    untilNext_ -= dt;
    if (untilNext_ <= 0) beginFlash();
}

void Lightning::beginFlash() {
    untilNext_ = world().randomRange(minInterval, std::max(minInterval, maxInterval));
    auto* render = world().system<engine::RenderSystem>();
    if (!render) return; // nothing is drawn: nothing to light
    ambientBefore_ = render->environment().ambient;
    render->environment().ambient = flashAmbient;
    flashLeft_ = flashSeconds;
    flashing_ = true;
}

void Lightning::endFlash() {
    if (!flashing_) return;
    flashing_ = false;
    if (auto* render = world().system<engine::RenderSystem>()) render->environment().ambient = ambientBefore_;
}

void Lightning::onDisable() { endFlash(); }

void Lightning::registerClass(engine::Registry& registry) {
    registry.add<Lightning>("Lightning")
        .field("minInterval", &Lightning::minInterval)
        .field("maxInterval", &Lightning::maxInterval)
        .field("flashSeconds", &Lightning::flashSeconds)
        .field("flashAmbient", &Lightning::flashAmbient);
}

} // namespace game
