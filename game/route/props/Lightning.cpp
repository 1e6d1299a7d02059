/*
 * Alternates between waiting and flashing on game time, with a separate thunder countdown beside
 * it. update runs the timers, beginFlash saves the ambient light and endFlash puts it back;
 * flashing_ tells whether the saved value is valid.
 */
#include "game/route/props/Lightning.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

#include <algorithm>

namespace game {

void Lightning::awake() {
    // Without a clip thunderSource_ stays null, which the later code takes as silent. The volume
    // is copied once here.
    if (!thunder) return;
    thunderSource_ = &gameObject().addComponent<engine::AudioSource>();
    thunderSource_->clip = thunder;
    thunderSource_->volume = thunderVolume;
    thunderSource_->spatialBlend = 0;
}

void Lightning::onEnable() { untilNext_ = world().randomRange(minInterval, std::max(minInterval, maxInterval)); }

void Lightning::update() {
    const float dt = world().time().deltaTime();
    // Counted ahead of the flash branch, whose return would otherwise hold the thunder back until
    // the flash is over.
    if (thunderIn_ > 0) {
        thunderIn_ -= dt;
        if (thunderIn_ <= 0 && thunderSource_) thunderSource_->play();
    }
    if (flashing_) {
        flashLeft_ -= dt;
        if (flashLeft_ <= 0) endFlash();
        return;
    }
    untilNext_ -= dt;
    if (untilNext_ <= 0) beginFlash();
}

void Lightning::beginFlash() {
    // Drawn before the render check, so without a renderer the next try waits a new interval
    // instead of coming on every update. max() turns a reversed range such as 5 and 3 into 5 and
    // 5.
    untilNext_ = world().randomRange(minInterval, std::max(minInterval, maxInterval));
    auto* render = world().system<engine::RenderSystem>();
    if (!render) return; // nothing is drawn: nothing to light
    ambientBefore_ = render->environment().ambient;
    render->environment().ambient = flashAmbient;
    flashLeft_ = flashSeconds;
    flashing_ = true;
    if (thunderSource_) thunderIn_ = world().randomRange(minThunderDelay, std::max(minThunderDelay, maxThunderDelay));
}

void Lightning::endFlash() {
    // Lets onDisable call this at any time without writing back a stale ambient.
    if (!flashing_) return;
    flashing_ = false;
    if (auto* render = world().system<engine::RenderSystem>()) render->environment().ambient = ambientBefore_;
}

void Lightning::onDisable() {
    endFlash();
    thunderIn_ = 0;
}

void Lightning::registerClass(engine::Registry& registry) {
    registry.add<Lightning>("Lightning")
        .field("minInterval", &Lightning::minInterval)
        .field("maxInterval", &Lightning::maxInterval)
        .field("flashSeconds", &Lightning::flashSeconds)
        .field("flashAmbient", &Lightning::flashAmbient)
        .field("thunder", &Lightning::thunder)
        .field("minThunderDelay", &Lightning::minThunderDelay)
        .field("maxThunderDelay", &Lightning::maxThunderDelay)
        .field("thunderVolume", &Lightning::thunderVolume);
}

} // namespace game
