#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"

#include <memory>
#include <vector>

namespace engine {
class Asset;
class GameObject;
class Material;
class Registry;
}

namespace game {

// The look of rain while its object is active: a darker sky, dimmer light, closer grey fog and a
// wet, darker and glossier road. Everything it changes is put back when the object is switched
// off (or the scene ends), so a level without rain looks as the scene made it.
class RainWeather : public engine::Component {
public:
    std::shared_ptr<engine::Material> sky; // the sky while it rains; none keeps the scene's
    float ambientScale = 0.6f;
    engine::Color fogColor{0.42f, 0.45f, 0.5f, 1};
    float fogDensity = 0.006f;
    std::vector<engine::Ref<engine::GameObject>> roads; // their renderers' materials get wet
    float wetDarkening = 0.62f; // share of the road's colour kept
    float wetGloss = 0.75f;

    void onEnable() override;
    void onDisable() override;

    static void registerClass(engine::Registry& registry);

private:
    struct Wetted {
        std::shared_ptr<engine::Material> material;
        engine::Color color;
        float gloss = 0;
    };
    void wetRoads();

    bool applied_ = false;
    std::shared_ptr<engine::Asset> skyBefore_;
    engine::Color ambientBefore_;
    engine::Color fogColorBefore_;
    float fogDensityBefore_ = 0;
    bool fogEnabledBefore_ = false;
    std::vector<Wetted> wetted_;
};

// Keeps a rain emitter over the camera that renders the scene, so it rains wherever the player
// looks from. The camera is found by name once, when the rain starts.
class RainOverCamera : public engine::Component {
public:
    float height = 14; // metres above the camera

    void onEnable() override;
    void lateUpdate() override;

    static void registerClass(engine::Registry& registry);

private:
    engine::Ref<engine::GameObject> camera_;
};

} // namespace game
