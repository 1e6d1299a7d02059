/*
 * Turns a camera object's bloom and colour grading on or off, creating an effect only when it is
 * wanted and absent.
 */
#include "game/settings/ImageEffects.h"

#include "engine/core/GameObject.h"
#include "engine/render/Bloom.h"
#include "engine/render/ColorGrading.h"

namespace game::image_effects {

namespace {
// The effect of type T on the object, made when `on` asks for one that is not there.
template <class T>
T* effectFor(engine::GameObject& camera, bool on) {
    if (T* effect = camera.getComponent<T>()) return effect;
    // Null when switched off with no effect there, so nothing is added just to be disabled.
    return on ? &camera.addComponent<T>() : nullptr;
}
} // namespace

void switchBloom(engine::GameObject& camera, bool on) {
    if (auto* bloom = effectFor<engine::Bloom>(camera, on)) bloom->setEnabled(on);
}

void switchColorGrading(engine::GameObject& camera, bool on) {
    // Must be read before effectFor, which may add the effect. An effect that was already there
    // keeps its own values; only a new one gets the warm look.
    const bool present = camera.getComponent<engine::ColorGrading>() != nullptr;
    engine::ColorGrading* grading = effectFor<engine::ColorGrading>(camera, on);
    if (!grading) return;
    if (!present) setWarmLook(*grading);
    grading->setEnabled(on);
}

void setWarmLook(engine::ColorGrading& grading) {
    // Warmth comes from gain and tint favouring red over blue: gain is 1.06 against 0.9.
    grading.exposure = 0.1f;
    grading.contrast = 1.18f;
    grading.saturation = 1.12f;
    grading.lift = {0.02f, 0.01f, 0.0f, 1};
    grading.gain = {1.06f, 1.0f, 0.9f, 1};
    grading.tint = {1.04f, 0.99f, 0.92f, 1};
}

} // namespace game::image_effects
