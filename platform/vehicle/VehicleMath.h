#pragma once
#include <algorithm>

namespace platform {

// Speeds the game shows or compares are miles per hour.
inline constexpr float kMphPerMs = 2.2369363f;

// 1 - (1 - x)^2: rises fast and flattens towards x = 1.
inline float curveFactor(float x) { return 1 - (1 - x) * (1 - x); }

// to * v + (1 - v) * from, not clamped.
inline float uLerp(float from, float to, float v) { return to * v + (1 - v) * from; }

// Moves `value` towards `target`, rising by at most `up` and falling by at most `down`
// (a pedal or a steering rack with a travel rate).
inline float approach(float value, float target, float up, float down) {
    return target > value ? std::min(target, value + up) : std::max(target, value - down);
}

} // namespace platform
