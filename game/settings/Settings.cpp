/*
 * Carries values between the preference store and the panel's controls. showStoredValues is the
 * way in, run at start and on each Open; the other handlers are the way out, writing one key each.
 * Switches go through a routine that waits for the end of the frame, while the other controls are
 * written straight away. The labels for quality and resolution come from the display_choices
 * tables, and volume changes are also applied to the world after storing.
 */
#include "game/settings/Settings.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "game/menus/saved_state.h"
#include "game/settings/display_choices.h"
#include "game/settings/sound_volume.h"

#include <string>

namespace game {

namespace {

void setToggle(const engine::Ref<engine::Toggle>& toggle, engine::PreferenceStore& store, const char* key) {
    // required() marks the toggle as one the panel cannot do without, unlike the two volume
    // sliders.
    toggle.required().setIsOn(saved_state::flag(store, key));
}

} // namespace

void Settings::start() { showStoredValues(); }

void Settings::showStoredValues() {
    engine::PreferenceStore& store = world().prefs();
    setToggle(AmbientSound, store, saved_state::kAmbientSound);
    setToggle(fog, store, saved_state::kFog);
    setToggle(ShowFPS, store, saved_state::kShowFPS);
    setToggle(Bloom, store, saved_state::kBloom);
    setToggle(colorGrading, store, saved_state::kColorGrading);
    viewDistance.required().setValue(store.getFloat(saved_state::kViewDistance));
    showQuality(store.getInt(saved_state::kQuality));
    // A resolution not yet chosen is replaced in the store itself, not just on screen. This has to
    // come before the read below, which then finds the default and can label it.
    if (store.getInt(saved_state::kResolution) == display_choices::kUnchosenResolution)
        store.setInt(saved_state::kResolution, display_choices::kDefaultResolution);
    showResolution(store.getInt(saved_state::kResolution));
    showStoredVolumes();
}

void Settings::showStoredVolumes() {
    // Either volume slider may be unset in a scene, so each is tested before use.
    if (musicVolume) musicVolume->setValue(sound_volume::stored(world(), sound_volume::kMusicVolume));
    if (soundVolume) soundVolume->setValue(sound_volume::stored(world(), sound_volume::kSoundVolume));
}

// A value outside the vocabulary leaves the label as it was.
void Settings::showQuality(int level) {
    // The lookup gives null for an unknown level, so the result is tested before its label is
    // read.
    if (const auto* choice = display_choices::qualityChoice(level))
        qualityState.required().text = std::string(choice->label);
}

void Settings::showResolution(int stored) {
    // Leaves the label alone for the unchosen marker, which showStoredValues has already replaced
    // but SetResolution could still pass in.
    if (stored == display_choices::kUnchosenResolution) return;
    if (const auto* choice = display_choices::resolutionChoice(stored))
        resolutionState.required().text = std::string(choice->label);
}

// The name given to startRoutine matches the one under which registerClass registers the routine;
// keep the two alike, spelling included.
void Settings::Set_AmbientSound() { startRoutine(AmbiantSound_Save(), "AmbiantSound_Save"); }
void Settings::SetFPS() { startRoutine(ShowFPS_Save(), "ShowFPS_Save"); }
void Settings::SetBloom() { startRoutine(Bloom_Save(), "Bloom_Save"); }
void Settings::SetColorGrading() { startRoutine(ColorGrading_Save(), "ColorGrading_Save"); }
void Settings::SetFog() { startRoutine(Fog_Save(), "Fog_Save"); }

// These wrappers are not coroutines themselves: they pass on the routine that saveAtEndOfFrame
// creates, fixing its toggle and key.
engine::Routine Settings::AmbiantSound_Save() { return saveAtEndOfFrame(AmbientSound, saved_state::kAmbientSound); }
engine::Routine Settings::ShowFPS_Save() { return saveAtEndOfFrame(ShowFPS, saved_state::kShowFPS); }
engine::Routine Settings::Bloom_Save() { return saveAtEndOfFrame(Bloom, saved_state::kBloom); }
engine::Routine Settings::ColorGrading_Save() { return saveAtEndOfFrame(colorGrading, saved_state::kColorGrading); }
engine::Routine Settings::Fog_Save() { return saveAtEndOfFrame(fog, saved_state::kFog); }

// Written once the frame is over: a switch flipped twice in one frame stores where it ended.
engine::Routine Settings::saveAtEndOfFrame(engine::Ref<engine::Toggle> toggle, const char* key) {
    // The rest runs after this call has returned to its caller. The toggle reference was taken by
    // value and lives in the coroutine, but key is a bare pointer, so it must point to text that
    // outlives the wait, as the saved_state constants do.
    co_await engine::EndOfFrame{};
    // The switch is read here, after the wait, and not when the routine was started.
    saved_state::setFlag(world().prefs(), key, toggle.required().isOn());
}

void Settings::SetQualityLevel(int id) {
    // The id is stored and applied without a range check; one that display_choices does not know
    // only leaves the label unchanged.
    world().prefs().setInt(saved_state::kQuality, id);
    world().setQualityLevel(id, false);
    showQuality(id);
}

void Settings::SetResolution(int id) {
    // Storing the unchosen marker keeps the old label for now; the next showStoredValues turns it
    // into the default.
    world().prefs().setInt(saved_state::kResolution, id);
    showResolution(id);
}

void Settings::SaveViewDistance() {
    world().prefs().setFloat(saved_state::kViewDistance, viewDistance.required().value());
}

void Settings::SaveMusicVolume() {
    // Stored first because applyStored receives only the world, not the new value, and so has to
    // find it in the store.
    world().prefs().setFloat(sound_volume::kMusicVolume, musicVolume.required().value());
    sound_volume::applyStored(world());
}

void Settings::SaveSoundVolume() {
    world().prefs().setFloat(sound_volume::kSoundVolume, soundVolume.required().value());
    sound_volume::applyStored(world());
}

void Settings::Open(engine::GameObject* from) {
    // Remembered for Back. Null is allowed: nothing is hidden now, and Back then only closes the
    // panel.
    returnTo = from;
    if (from) from->setActive(false);
    panel.required().setActive(true);
    // Read again on each opening, since the store may have changed while the panel was hidden.
    showStoredValues();
}

void Settings::Back() {
    panel.required().setActive(false);
    if (returnTo) returnTo->setActive(true);
    // Forgotten once used, so a second Back without a new Open does not bring the earlier panel up
    // again.
    returnTo = nullptr;
}

void Settings::registerClass(engine::Registry& registry) {
    // Scene data and buttons refer to members by these strings, so renaming one here breaks scenes
    // that use it, even if the C++ name stays.
    registry.add<Settings>("Settings")
        .field("AmbientSound", &Settings::AmbientSound)
        .field("ShowFPS", &Settings::ShowFPS)
        .field("Bloom", &Settings::Bloom)
        .field("colorGrading", &Settings::colorGrading)
        .field("fog", &Settings::fog)
        .field("resolutionState", &Settings::resolutionState)
        .field("qualityState", &Settings::qualityState)
        .field("viewDistance", &Settings::viewDistance)
        .field("musicVolume", &Settings::musicVolume)
        .field("soundVolume", &Settings::soundVolume)
        .field("panel", &Settings::panel)
        .field("returnTo", &Settings::returnTo)
        .op("Set_AmbientSound", &Settings::Set_AmbientSound)
        .op("SetFPS", &Settings::SetFPS)
        .op("SetBloom", &Settings::SetBloom)
        .op("SetColorGrading", &Settings::SetColorGrading)
        .op("SetFog", &Settings::SetFog)
        .op("SetQualityLevel", &Settings::SetQualityLevel)
        .op("SetResolution", &Settings::SetResolution)
        .op("SaveViewDistance", &Settings::SaveViewDistance)
        .op("SaveMusicVolume", &Settings::SaveMusicVolume)
        .op("SaveSoundVolume", &Settings::SaveSoundVolume)
        .op("Open", &Settings::Open)
        .op("Back", &Settings::Back)
        .routine("AmbiantSound_Save", &Settings::AmbiantSound_Save)
        .routine("ShowFPS_Save", &Settings::ShowFPS_Save)
        .routine("Bloom_Save", &Settings::Bloom_Save)
        .routine("ColorGrading_Save", &Settings::ColorGrading_Save)
        .routine("Fog_Save", &Settings::Fog_Save);
}

} // namespace game
