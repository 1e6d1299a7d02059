#pragma once
#include <string>

namespace engine {

// Speeds the game shows or compares are in miles per hour.
inline constexpr float kMetresPerSecondToMph = 2.2369363f;

// Eases a 0..1 amount: fast at first, flat near 1. Used by the drive models and their sounds.
constexpr float CurveFactor(float x) { return 1.0f - (1.0f - x) * (1.0f - x); }

// Linear blend that does not clamp v, so callers may overshoot on purpose.
constexpr float ULerp(float from, float to, float v) { return to * v + (1.0f - v) * from; }

// Whole number, halves rounded away from zero (0.5 -> "1", -0.5 -> "-1"). A value that
// rounds to zero prints "0", never "-0": a countdown should not show a minus sign.
std::string formatF0(float value);

// "mm:ss" with at least two digits each: (5, 7) -> "05:07", (120, 0) -> "120:00".
std::string formatClock(int minutes, int seconds);

// Shortest text that reads back as the same float: 1.5 -> "1.5", 430 -> "430", 0.1 -> "0.1".
std::string formatFloat(float value);
// The same for a double: 50 -> "50", 2.5 -> "2.5".
std::string formatDouble(double value);

} // namespace engine
