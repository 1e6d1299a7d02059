/*
 * Changes the sky, ambient light, fog and road materials while the rain object is enabled, and
 * keeps the rain above the camera. RainWeather saves each value before changing it in onEnable and
 * writes it back in onDisable, with applied_ pairing the two. RainOverCamera works on its own: it
 * finds the camera when enabled and follows it in lateUpdate.
 */
#include "game/route/props/RainWeather.h"

#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

#include <algorithm>

namespace game {

namespace {

constexpr const char* kGloss = "_Glossiness";
constexpr const char* kCameraName = "Main Camera";

} // namespace

void RainWeather::onEnable() {
    // A second pass would save the rainy values as the originals, and onDisable could then no
    // longer bring back the dry look.
    if (applied_) return;
    applied_ = true;
    skyBefore_ = world().sky();
    // With no rain sky set the current one stays; onDisable writes skyBefore_ back in either case.
    if (sky) world().setSky(sky);
    if (auto* render = world().system<engine::RenderSystem>()) {
        engine::Environment& environment = render->environment();
        ambientBefore_ = environment.ambient;
        fogColorBefore_ = environment.fog.color;
        fogDensityBefore_ = environment.fog.density;
        fogEnabledBefore_ = environment.fog.enabled;
        environment.ambient = {environment.ambient.r * ambientScale, environment.ambient.g * ambientScale,
                               environment.ambient.b * ambientScale, environment.ambient.a};
        environment.fog.enabled = true;
        environment.fog.color = fogColor;
        // Rain never thins fog that is already denser: an existing 0.02 with fogDensity 0.01 stays
        // 0.02.
        environment.fog.density = std::max(fogDensity, environment.fog.density);
    }
    wetRoads();
}

void RainWeather::wetRoads() {
    wetted_.clear();
    for (const auto& road : roads) {
        std::vector<engine::MeshRenderer*> renderers;
        road->getComponentsInChildren(renderers, true);
        for (engine::MeshRenderer* renderer : renderers) {
            std::shared_ptr<engine::Material> material = renderer->sharedMaterial();
            if (!material) continue;
            // Several renderers can share one material. Wetting it twice at a factor of 0.7 would
            // leave 0.49 of the colour, and the second record would hold the wet look as the dry
            // one.
            const bool seen = std::any_of(wetted_.begin(), wetted_.end(), [&](const Wetted& w) { return w.material == material; });
            if (seen) continue;
            const engine::Color dry = material->color();
            wetted_.push_back({material, dry, material->getFloat(kGloss)});
            material->setColor({dry.r * wetDarkening, dry.g * wetDarkening, dry.b * wetDarkening, dry.a});
            material->setFloat(kGloss, wetGloss);
        }
    }
}

void RainWeather::onDisable() {
    if (!applied_) return;
    applied_ = false;
    world().setSky(skyBefore_);
    if (auto* render = world().system<engine::RenderSystem>()) {
        engine::Environment& environment = render->environment();
        environment.ambient = ambientBefore_;
        environment.fog.color = fogColorBefore_;
        environment.fog.density = fogDensityBefore_;
        environment.fog.enabled = fogEnabledBefore_;
    }
    for (const Wetted& w : wetted_) {
        w.material->setColor(w.color);
        w.material->setFloat(kGloss, w.gloss);
    }
    wetted_.clear();
}

void RainWeather::registerClass(engine::Registry& registry) {
    registry.add<RainWeather>("RainWeather")
        .field("sky", &RainWeather::sky)
        .field("ambientScale", &RainWeather::ambientScale)
        .field("fogColor", &RainWeather::fogColor)
        .field("fogDensity", &RainWeather::fogDensity)
        .field("roads", &RainWeather::roads)
        .field("wetDarkening", &RainWeather::wetDarkening)
        .field("wetGloss", &RainWeather::wetGloss);
}

// Looked up once per enable, so a camera that appears later is not followed until the next enable.
void RainOverCamera::onEnable() { camera_ = engine::Ref<engine::GameObject>(world().find(kCameraName)); }

void RainOverCamera::lateUpdate() {
    engine::GameObject* camera = camera_.get();
    if (!camera) return; // no camera renders this scene (headless tests): the rain stays put
    // Only the position follows; the rain does not turn with the camera.
    transform().setPosition(camera->transform().position() + engine::Vec3{0, height, 0});
}

void RainOverCamera::registerClass(engine::Registry& registry) {
    registry.add<RainOverCamera>("RainOverCamera").field("height", &RainOverCamera::height);
}

} // namespace game
