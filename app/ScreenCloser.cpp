/*
 * Gets a bot past a screen laid over the game by pressing its close button in one call of step()
 * and letting go in the next. liftAt_ carries the press point between the two calls, so step() has
 * to keep being called until the lift is done. The result tells the bot whether to hold back its
 * own plan.
 */
#include "app/ScreenCloser.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"
#include "platform/ads/AdvertLayers.h"
#include "platform/services/PlatformOverlay.h"
#include "platform/services/ServiceScreens.h"

namespace app {

namespace {

// Whether the screen on top can be closed now (an advert's button shows after a delay).
bool closable(const platform::OverlayLayer& layer) {
    if (auto* advert = dynamic_cast<const platform::FullScreenAdvertLayer*>(&layer)) return advert->canClose();
    return dynamic_cast<const platform::ServiceScreen*>(&layer) != nullptr;
}

} // namespace

bool ScreenCloser::step(engine::World& world) {
    auto* input = world.system<engine::Input>();
    auto* ui = world.system<engine::UiSystem>();
    auto* overlay = world.system<platform::PlatformOverlay>();
    if (!input || !ui) return false;
    // The lift goes before the covered test: the press may already have closed the screen, and
    // returning there would leave the button held down.
    if (liftAt_) {
        input->injectMouseMove(*liftAt_);
        input->injectMouseButton(0, false);
        liftAt_.reset();
        return true;
    }
    if (!overlay || !ui->covered()) return false;
    const engine::Vec2 screen = ui->screenSize();
    for (const auto& layer : overlay->layers())
        if (layer->coversScreen() && closable(*layer)) {
            const engine::Vec2 topLeft = platform::overlayCloseButton(screen).center();
            const engine::Vec2 at{topLeft.x, screen.y - topLeft.y}; // pointers count from the bottom
            input->injectMouseMove(at);
            input->injectMouseButton(0, true);
            liftAt_ = at;
            break;
        }
    // Also true while no layer can be closed yet, which keeps the bot waiting.
    return true;
}

} // namespace app
