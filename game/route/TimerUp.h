#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/cargo/RunClock.h"

namespace engine {
class Registry;
class Text;
}

namespace game {

// A clock counting up in game time from the component's start, shown as "mm:ss". It stands
// still while the time scale is 0. Fields startTime, textTime, guiTime, minutes, seconds: UpClock.
class TimerUp : public engine::Component, public UpClock {
public:
    engine::Ref<engine::Text> textField;

    void start() override;
    void update() override;

    static void registerClass(engine::Registry& registry);
};

} // namespace game
