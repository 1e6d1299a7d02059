/*
 * Notes the game time at start, then on each update passes the current time to tick and copies
 * textTime to the text field.
 */
#include "game/route/TimerUp.h"

#include "engine/core/World.h"
#include "engine/ui/Text.h"

namespace game {

void TimerUp::start() { startTime = static_cast<float>(world().time().time()); }

void TimerUp::update() {
    tick(world().time().time());
    textField->text = textTime;
}

void TimerUp::registerClass(engine::Registry& registry) {
    auto builder = registry.add<TimerUp>("TimerUp");
    UpClock::registerFields(builder);
    builder.field("textField", &TimerUp::textField);
}

} // namespace game
