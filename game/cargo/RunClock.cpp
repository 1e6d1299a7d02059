#include "game/cargo/RunClock.h"

#include "engine/core/Format.h"

#include <cmath>

namespace game {

namespace {

// A stored time may come from anywhere; keep the conversion to int defined for every float.
int wholeNumber(float value) {
    if (std::isnan(value)) return 0;
    constexpr float kLargest = 2.0e9f;
    return static_cast<int>(std::floor(std::fmax(-kLargest, std::fmin(kLargest, value))));
}

} // namespace

std::string clockText(float minutes, float seconds) {
    return engine::formatClock(wholeNumber(minutes), wholeNumber(seconds));
}

void UpClock::tick(double now) {
    guiTime = static_cast<float>(now) - startTime;
    minutes = std::floor(guiTime / 60.0f);
    seconds = std::floor(std::fmod(guiTime, 60.0f)); // the floating-point remainder
    textTime = clockText(minutes, seconds);
}

} // namespace game
