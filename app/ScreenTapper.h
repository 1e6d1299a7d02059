#pragma once
#include "engine/core/MathTypes.h"
#include "engine/core/Registry.h"

#include <optional>
#include <string>

namespace engine {
class Button;
class World;
}

namespace app {

// A bot's finger on the screen: it finds an on-screen button by the operation it is bound to
// and taps it as a player does, the pointer down at the button's centre in one frame and up in
// the next, so the button's own click handling decides what happens.
class ScreenTapper {
public:
    // The first active button bound to `op`; with `arg`, only one whose binding passes that
    // argument (a scene object argument is compared with the binding's object).
    static engine::Button* find(engine::World& world, const std::string& op);
    static engine::Button* find(engine::World& world, const std::string& op, const engine::OpArg& arg);

    // Puts the pointer down on that button; false when there is none to tap.
    bool tap(engine::World& world, const std::string& op);
    bool tap(engine::World& world, const std::string& op, const engine::OpArg& arg);
    // Lifts the pointer put down in the frame before; true when there was one (that frame's
    // action, so the bot does nothing else in it).
    bool lift(engine::World& world);

private:
    static engine::Button* find(engine::World& world, const std::string& op, const engine::OpArg* arg);
    bool tap(engine::World& world, engine::Button* button);

    std::optional<engine::Vec2> liftAt_;
};

} // namespace app
