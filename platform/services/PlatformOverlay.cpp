/*
 * Keeps the layers shown over the game and the timers that run on real time, and passes their wish
 * for silence or cover on to the world, UI and input. Layers are drawn in the order added, so
 * later ones lie on top. At the end of a frame Escape is handed on first, then layers tick,
 * finished ones are dropped, due timers fire and the sound and cover state is worked out again.
 * Layer callbacks and timer actions may change the lists, so those loops avoid holding iterators
 * across a call.
 */
#include "platform/services/PlatformOverlay.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Gui.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace platform {

// On a screen 1280 wide the button spans x 1120 to 1260, leaving a 20 pixel margin.
engine::ScreenRect overlayCloseButton(engine::Vec2 screen) { return {screen.x - 160, 20, 140, 60}; }

PlatformOverlay& PlatformOverlay::of(engine::World& world) {
    if (auto* overlay = world.system<PlatformOverlay>()) return *overlay;
    return world.addSystem(std::make_unique<PlatformOverlay>(world));
}

void PlatformOverlay::add(std::shared_ptr<OverlayLayer> layer) {
    layers_.push_back(std::move(layer));
    applyLayerState();
}

void PlatformOverlay::remove(const OverlayLayer* layer) {
    std::erase_if(layers_, [&](const std::shared_ptr<OverlayLayer>& l) { return l.get() == layer; });
    applyLayerState();
}

// Recomputed from all layers rather than switched per layer, so closing one of two that hold the
// sound leaves it held.
void PlatformOverlay::applyLayerState() {
    bool hold = false, cover = false;
    for (const auto& layer : layers_) {
        hold = hold || layer->holdsSound();
        cover = cover || layer->coversScreen();
    }
    world_.holdSound(hold);
    if (auto* ui = world_.system<engine::UiSystem>()) ui->setCovered(cover);
    if (auto* input = world_.system<engine::Input>()) input->setCovered(cover);
}

void PlatformOverlay::passBackKey(engine::World& world) {
    auto* input = world.system<engine::Input>();
    if (!input || !input->covered() || !input->coverKeyDown(engine::Key::Escape)) return;
    // Searches from the last added, which is the one drawn on top; layers that do not cover the
    // screen, such as notices, are passed over.
    for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer)
        if ((*layer)->coversScreen()) {
            const std::shared_ptr<OverlayLayer> topmost = *layer; // back() may close it
            topmost->back();
            return;
        }
}

void PlatformOverlay::after(float seconds, std::function<void()> action) {
    // The due time is relative to clock_, which stands still while there are no layers or timers;
    // only differences matter.
    timers_.push_back({clock_ + seconds, std::move(action)});
}

void PlatformOverlay::beginGui(engine::World& world) {
    // Without a UI (a bare test world) nothing is drawn; the packages still work.
    if (!world.system<engine::UiSystem>()) return;
    engine::Gui& gui = engine::Gui::of(world);
    // By index, holding each layer while it draws: its button may close it or open another.
    for (size_t i = 0; i < layers_.size(); ++i) {
        const std::shared_ptr<OverlayLayer> layer = layers_[i];
        layer->draw(gui);
    }
}

void PlatformOverlay::endFrame(engine::World& world) {
    // Returning early leaves no stale state: remove(), or the end of the frame in which the last
    // layer finished, has already applied it.
    if (timers_.empty() && layers_.empty()) return;
    // Comes before the finished layers are dropped, so a screen closed by Escape is gone and its
    // cover lifted within this frame.
    passBackKey(world);
    const float dt = world.time().unscaledDeltaTime();
    clock_ += dt;
    for (size_t i = 0; i < layers_.size(); ++i) {
        const std::shared_ptr<OverlayLayer> layer = layers_[i];
        layer->tick(dt);
    }
    std::erase_if(layers_, [](const std::shared_ptr<OverlayLayer>& l) { return l->finished(); });

    // Due timers may add timers of their own; those wait for a later frame.
    std::vector<Timer> due;
    // Due timers are taken out before any runs, because an action calling after() would invalidate
    // the iterator. Those due in the same frame run in the order added, not by due time.
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->due <= clock_) {
            due.push_back(std::move(*it));
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
    for (Timer& timer : due) timer.action();

    applyLayerState();
}

} // namespace platform
