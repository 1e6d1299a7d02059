#include "game/route/time_component.h"

#include "engine/core/Format.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"

namespace game {

namespace {
constexpr char kTimeUpText[] = "Time Up";
}

void time::update() {
    timer -= world().time().deltaTime();
    // Exactly 10, exactly 5 and 0 or below fall in no band and leave the text as it was.
    if (timer > 10) show(engine::Color::green());
    if (timer > 5 && timer < 10) show(engine::Color::yellow());
    if (timer > 0 && timer < 5) show(engine::Color::red());
    // With time stopped this repeats every frame to the same effect.
    if (timer < 1) {
        tme->text = kTimeUpText;
        world().setMasterVolume(0);
        world().time().setTimeScale(0);
    }
}

void time::show(const engine::Color& color) {
    tme->text = engine::formatF0(timer);
    tme->color = color;
}

void time::registerClass(engine::Registry& registry) {
    registry.add<time>("time").field("tme", &time::tme).field("timer", &time::timer);
}

} // namespace game
