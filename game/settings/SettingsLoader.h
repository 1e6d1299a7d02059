#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class AudioSource;
class Camera;
class GameObject;
class Registry;
}

namespace game {

// In a play scene: applies the stored settings when the scene starts. Ambient sound plays or
// stops, the overlay hides (unless "Overlay" is 3), the camera's far clip plane becomes the view
// distance; at the end of that frame the camera's bloom and colour grading follow their
// switches and the fog particle object shows or hides. A camera without the effect gets one
// when its switch is on, so every play scene answers to both.
class SettingsLoader : public engine::Component {
public:
    engine::Ref<engine::AudioSource> AmbiantSound;
    engine::Ref<engine::GameObject> overlay;
    engine::Ref<engine::Camera> mainCamera; // unset: the scene's main camera
    engine::Ref<engine::GameObject> fogParticle;

    void start() override;
    engine::Routine applySettings();

    static void registerClass(engine::Registry& registry);

private:
    void applySound();
    void applyEffects(engine::Camera& camera);
};

} // namespace game
