#include "game/settings/SettingsLoader.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "game/menus/saved_state.h"
#include "game/settings/ImageEffects.h"

#include <string>

namespace game {

void SettingsLoader::start() { startRoutine(applySettings(), "applySettings"); }

engine::Routine SettingsLoader::applySettings() {
    engine::PreferenceStore& store = world().prefs();
    if (!mainCamera) mainCamera = engine::Camera::main(world());
    applySound();
    if (!saved_state::flag(store, saved_state::kOverlay)) overlay.required().setActive(false);
    // A store that never ran the first-run step has no "ViewDistance" (read as 0): a far plane at
    // or before the near one would draw nothing, so the camera keeps its own then.
    engine::Camera& camera = mainCamera.required();
    const float viewDistance = store.getFloat(saved_state::kViewDistance);
    if (viewDistance > camera.nearClipPlane) camera.farClipPlane = viewDistance;
    co_await engine::EndOfFrame{};
    // A camera gone by the end of the frame leaves out only the effects step.
    if (engine::Camera* camera = mainCamera.get()) applyEffects(*camera);
    fogParticle.required().setActive(saved_state::flag(store, saved_state::kFog));
}

void SettingsLoader::applySound() {
    engine::AudioSource& ambient = AmbiantSound.required();
    if (saved_state::flag(world().prefs(), saved_state::kAmbientSound)) ambient.play();
    else ambient.stop();
}

void SettingsLoader::applyEffects(engine::Camera& camera) {
    engine::PreferenceStore& store = world().prefs();
    image_effects::switchBloom(camera.gameObject(), saved_state::flag(store, saved_state::kBloom));
    image_effects::switchColorGrading(camera.gameObject(), saved_state::flag(store, saved_state::kColorGrading));
}

void SettingsLoader::registerClass(engine::Registry& registry) {
    registry.add<SettingsLoader>("SettingsLoader")
        .field("AmbiantSound", &SettingsLoader::AmbiantSound)
        .field("overlay", &SettingsLoader::overlay)
        .field("mainCamera", &SettingsLoader::mainCamera)
        .field("fogParticle", &SettingsLoader::fogParticle)
        .routine("applySettings", &SettingsLoader::applySettings);
}

} // namespace game
