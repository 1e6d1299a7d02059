/*
 * Connects the UI to the engine: component classes go into the registry, sprite and font loaders
 * into the asset store, and the UI system into the world. The loaders are set before the system is
 * added, so it can ask the asset store for fonts.
 */
#include "engine/ui/UiSetup.h"

#include "engine/core/World.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Font.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ModalPanel.h"
#include "engine/ui/RenderSurface.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void registerUiComponents(Registry& registry) {
    Canvas::registerClass(registry);
    UiRect::registerClass(registry);
    Image::registerClass(registry);
    Text::registerClass(registry);
    Button::registerClass(registry);
    Toggle::registerClass(registry);
    Slider::registerClass(registry);
    EventTrigger::registerClass(registry);
    ModalPanel::registerClass(registry);
    BackKey::registerClass(registry);
}

void installUiAssets(World& world) {
    // The loaders outlive this call, so they capture copies of the directories and not references
    // to these locals.
    const std::string content = world.options().contentDir, cache = world.options().cacheDir;
    world.assets().setLoader(typeid(Sprite), [content](const std::string& name) { return Sprite::load(content, name); });
    world.assets().setLoader(typeid(Font), [content, cache](const std::string& name) { return Font::load(content, name, cache); });
}

void installUi(World& world, const EngineConfig&) {
    installUiAssets(world);
    auto& ui = world.addSystem(std::make_unique<UiSystem>(world));
    // Installed after the renderer, so its frame is there to draw over.
    if (auto* renderer = world.system<RenderSystem>()) ui.setSurface(std::make_unique<RenderSurface>(*renderer));
}

} // namespace engine
