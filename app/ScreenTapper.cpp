#include "app/ScreenTapper.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"

#include <variant>

namespace app {

engine::Button* ScreenTapper::find(engine::World& world, const std::string& op, const std::string* textArg) {
    for (engine::Button* button : world.findObjectsOfType<engine::Button>())
        for (const engine::Binding& binding : button->onClick) {
            if (binding.op != op) continue;
            const auto* text = std::get_if<std::string>(&binding.arg);
            if (!textArg || (text && *text == *textArg)) return button;
        }
    return nullptr;
}

bool ScreenTapper::tap(engine::World& world, const std::string& op, const std::string* textArg) {
    engine::Button* button = find(world, op, textArg);
    auto* ui = world.system<engine::UiSystem>();
    auto* input = world.system<engine::Input>();
    if (!button || !ui || !input) return false;
    const engine::Vec2 at = ui->screenCenter(button->gameObject());
    input->injectMouseMove(at);
    input->injectMouseButton(0, true);
    liftAt_ = at;
    return true;
}

bool ScreenTapper::lift(engine::World& world) {
    if (!liftAt_) return false;
    if (auto* input = world.system<engine::Input>()) {
        input->injectMouseMove(*liftAt_);
        input->injectMouseButton(0, false);
    }
    liftAt_.reset();
    return true;
}

} // namespace app
