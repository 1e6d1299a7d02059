/*
 * Presses buttons looked up by operation name; the public find() and tap() overloads lead to two
 * private ones that do the search and the press. A tap takes two calls joined by liftAt_: tap()
 * puts the pointer down and stores the point, and lift() releases it there. Without the lift() the
 * mouse button stays down.
 */
#include "app/ScreenTapper.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"

#include <variant>

namespace app {

namespace {

bool passes(const engine::Binding& binding, const engine::OpArg& arg) {
    // A scene object matches by identity, the same pointer; any other argument must hold the same
    // type and an equal value.
    if (const auto* object = std::get_if<engine::GameObject*>(&arg)) return binding.objectArg.get() == *object;
    return binding.arg == arg;
}

} // namespace

// A null `arg` accepts a binding on its operation name alone.
engine::Button* ScreenTapper::find(engine::World& world, const std::string& op, const engine::OpArg* arg) {
    for (engine::Button* button : world.findObjectsOfType<engine::Button>())
        for (const engine::Binding& binding : button->onClick)
            if (binding.op == op && (!arg || passes(binding, *arg))) return button;
    return nullptr;
}

engine::Button* ScreenTapper::find(engine::World& world, const std::string& op) { return find(world, op, nullptr); }

engine::Button* ScreenTapper::find(engine::World& world, const std::string& op, const engine::OpArg& arg) {
    return find(world, op, &arg);
}

bool ScreenTapper::tap(engine::World& world, const std::string& op) { return tap(world, find(world, op)); }

bool ScreenTapper::tap(engine::World& world, const std::string& op, const engine::OpArg& arg) {
    return tap(world, find(world, op, arg));
}

bool ScreenTapper::tap(engine::World& world, engine::Button* button) {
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
    // Cleared even without an input system, so an old point is not released in some later frame.
    liftAt_.reset();
    return true;
}

} // namespace app
