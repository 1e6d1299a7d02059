#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/effects/MainCameraWatch.h"
#include "game/effects/tint_color.h"

#include <memory>

namespace engine {
class GameObject;
class Material;
class MeshRenderer;
class Registry;
}

namespace game {

class LightManager;

// A shaft of light that fades in while the camera is farther than `startDistance` and fades out
// as it comes closer, at `fadeSpeed` alpha per second, through the material's "_TintColor"
// (always white). It works only while on screen.
class LightShaft : public engine::Component {
public:
    engine::Ref<engine::GameObject> target; // the main camera, set at start
    engine::Ref<LightManager> manager;      // the manager that lists it; not read here
    float startDistance = 100;
    float fadeSpeed = 30;
    float distance = 0;
    engine::Ref<engine::MeshRenderer> mr;
    bool canCompute = false;

    void start() override;
    void update() override;
    void onBecameVisible() override { canCompute = true; }
    void onBecameInvisible() override { canCompute = false; }

    engine::Routine findCamera();

    static void registerClass(engine::Registry& registry);

private:
    MainCameraWatch mainCamera_;
    TintedMaterial tinted_;
};

} // namespace game
