/*
 * Adds the settings, light-effect and camera components to a registry, and puts the player's
 * stored quality and volumes into effect in a world. The two jobs share no state. Registration
 * only passes the registry on: each class describes itself in its own registerClass. Restoring
 * reads the world's preference store directly for quality and leaves the volumes to sound_volume.
 */
#include "game/settings/SettingsSetup.h"

#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/cameras/CameraCulling.h"
#include "game/cameras/CameraManager.h"
#include "game/cameras/DragCamera.h"
#include "game/cameras/LightManager.h"
#include "game/cameras/flyControllerScript.h"
#include "game/effects/CenterLensFlare.h"
#include "game/effects/LightEffectPlacer.h"
#include "game/effects/LightShaft.h"
#include "game/effects/MistAroundCamera.h"
#include "game/effects/ShaftVolume.h"
#include "game/effects/SimpleFlare.h"
#include "game/menus/saved_state.h"
#include "game/settings/EffectLoader.h"
#include "game/settings/FrameRateOverlay.h"
#include "game/settings/Settings.h"
#include "game/settings/SettingsLoader.h"
#include "game/settings/sound_volume.h"

namespace game {

void registerSettingsComponents(engine::Registry& registry) {
    Settings::registerClass(registry);
    SettingsLoader::registerClass(registry);
    EffectLoader::registerClass(registry);
    FPS::registerClass(registry);
    FPSDisplay::registerClass(registry);
    LightShaft::registerClass(registry);
    ShaftVolume::registerClass(registry);
    SimpleFlare::registerClass(registry);
    CenterLensFlare::registerClass(registry);
    MistAroundCamera::registerClass(registry);
    LightEffectPlacer::registerClass(registry);
    DragCamera::registerClass(registry);
    CameraCulling::registerClass(registry);
    LightManager::registerClass(registry);
    flyControllerScript::registerClass(registry);
    CameraManager::registerClass(registry);
}

void restoreStoredSettings(engine::World& world) {
    engine::PreferenceStore& store = world.prefs();
    // The key check tells "never chosen" from a stored 0, which is a real choice ("Fastest" in
    // display_choices). Without a key the quality level is not touched.
    if (store.hasKey(saved_state::kQuality)) world.setQualityLevel(store.getInt(saved_state::kQuality), true);
    // Runs whether or not a quality was stored, since the volumes have keys of their own.
    sound_volume::applyStored(world);
}

} // namespace game
