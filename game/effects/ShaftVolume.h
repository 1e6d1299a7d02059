#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"
#include "game/effects/tint_color.h"

#include <memory>

namespace engine {
class GameObject;
class Material;
class Registry;
}

namespace game {

// A light volume whose opacity is its distance from the camera over `multiplier` (unclamped),
// on its material's "_TintColor" with the colour it started with. Works only while on screen.
class ShaftVolume : public engine::Component {
public:
    engine::Ref<engine::GameObject> target; // the main camera, set at start
    std::shared_ptr<engine::Material> mat;  // its own renderer's material instance, set at start
    engine::Color mainColor{1, 1, 1, 1};    // "_TintColor" at start
    float multiplier = 100;
    float MaxDistance = 1000;               // not read
    float distance = 0;
    engine::Vec3 eulerAngleOffset{0, 0, 0}; // not read
    bool canCompute = false;

    void start() override;
    void update() override;
    void onBecameVisible() override { canCompute = true; }
    void onBecameInvisible() override { canCompute = false; }

    static void registerClass(engine::Registry& registry);

private:
    TintedMaterial tinted_; // `mat`, drawn as tinted
};

} // namespace game
