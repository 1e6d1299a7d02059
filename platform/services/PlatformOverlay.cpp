#include "platform/services/PlatformOverlay.h"

#include "engine/core/World.h"
#include "engine/ui/Gui.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace platform {

engine::ScreenRect overlayCloseButton(engine::Vec2 screen) { return {screen.x - 160, 20, 140, 60}; }

PlatformOverlay& PlatformOverlay::of(engine::World& world) {
    if (auto* overlay = world.system<PlatformOverlay>()) return *overlay;
    return world.addSystem(std::make_unique<PlatformOverlay>());
}

void PlatformOverlay::add(std::shared_ptr<OverlayLayer> layer) { layers_.push_back(std::move(layer)); }

void PlatformOverlay::remove(const OverlayLayer* layer) {
    std::erase_if(layers_, [&](const std::shared_ptr<OverlayLayer>& l) { return l.get() == layer; });
}

void PlatformOverlay::after(float seconds, std::function<void()> action) {
    timers_.push_back({clock_ + seconds, std::move(action)});
}

void PlatformOverlay::beginGui(engine::World& world) {
    // Without a UI (a bare test world) nothing is drawn; the packages still work.
    if (!world.system<engine::UiSystem>()) return;
    engine::Gui& gui = engine::Gui::of(world);
    // A copy: a layer's button may close it (or open another) while the list is walked.
    const auto layers = layers_;
    for (const auto& layer : layers) layer->draw(gui);
}

void PlatformOverlay::endFrame(engine::World& world) {
    const float dt = world.time().unscaledDeltaTime();
    clock_ += dt;
    const auto layers = layers_;
    for (const auto& layer : layers) layer->tick(dt);
    std::erase_if(layers_, [](const std::shared_ptr<OverlayLayer>& l) { return l->finished(); });

    // Due timers may add timers of their own; those wait for a later frame.
    std::vector<Timer> due;
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->due <= clock_) {
            due.push_back(std::move(*it));
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
    for (Timer& timer : due) timer.action();

    const bool hold = std::any_of(layers_.begin(), layers_.end(), [](auto& l) { return l->holdsSound(); });
    world.holdSound(hold);
}

} // namespace platform
