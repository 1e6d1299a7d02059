#pragma once
#include "engine/core/Registry.h"

#include <string>

namespace game {

// "mm:ss" with at least two digits each, the seconds rounded down: 65 s reads "01:05" and
// 100 minutes "100:00".
std::string clockText(float minutes, float seconds);

// The fields of a clock counting up in game time, kept by the cargo run and by TimerUp: each
// component derives from it, so scene data sees the fields under the component's own name.
struct UpClock {
    float startTime = 0; // game time at which the clock started
    std::string textTime; // the text last shown
    float guiTime = 0;    // game time since startTime
    float minutes = 0;    // whole minutes of guiTime, never capped
    float seconds = 0;    // whole seconds within the minute, 0 up to 59

    // Reads the clock at game time `now` into the fields above.
    void tick(double now);

    template <class T>
    static void registerFields(engine::ClassBuilder<T>& builder) {
        builder.field("startTime", &UpClock::startTime)
            .field("textTime", &UpClock::textTime)
            .field("guiTime", &UpClock::guiTime)
            .field("minutes", &UpClock::minutes)
            .field("seconds", &UpClock::seconds);
    }
};

} // namespace game
