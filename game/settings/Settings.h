#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
class Registry;
class Slider;
class Text;
class Toggle;
}

namespace game {

// The settings panel. When it starts (and each time it is opened) every control shows what the
// store holds; a switch is written at the end of the frame in which it changed, so the state it
// has then is what stays; quality is stored and applied at once, resolution only stored (the
// next play scene applies it), the view distance and the two volumes stored as they move.
//
// The panel's visible part is `panel`; Open(from) hides the panel it came from and Back shows
// that one again, so the main menu and the pause panels each get their own screen back.
class Settings : public engine::Component {
public:
    engine::Ref<engine::Toggle> AmbientSound;
    engine::Ref<engine::Toggle> ShowFPS;
    engine::Ref<engine::Toggle> Bloom;
    engine::Ref<engine::Toggle> colorGrading;
    engine::Ref<engine::Toggle> fog;
    engine::Ref<engine::Text> resolutionState;
    engine::Ref<engine::Text> qualityState;
    engine::Ref<engine::Slider> viewDistance;
    engine::Ref<engine::Slider> musicVolume;  // optional
    engine::Ref<engine::Slider> soundVolume;  // optional
    engine::Ref<engine::GameObject> panel;    // shown by Open, hidden by Back
    engine::Ref<engine::GameObject> returnTo; // the panel Open came from

    void start() override;

    void Set_AmbientSound();
    void SetFPS();
    void SetBloom();
    void SetColorGrading();
    void SetFog();
    void SetQualityLevel(int id);
    void SetResolution(int id);
    void SaveViewDistance();
    void SaveMusicVolume();
    void SaveSoundVolume();
    void Open(engine::GameObject* from);
    void Back();

    engine::Routine AmbiantSound_Save();
    engine::Routine ShowFPS_Save();
    engine::Routine Bloom_Save();
    engine::Routine ColorGrading_Save();
    engine::Routine Fog_Save();

    static void registerClass(engine::Registry& registry);

private:
    void showStoredValues();
    void showStoredVolumes();
    void showQuality(int level);
    void showResolution(int stored);
    engine::Routine saveAtEndOfFrame(engine::Ref<engine::Toggle> toggle, const char* key);
};

} // namespace game
