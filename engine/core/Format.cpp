#include "engine/core/Format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {

std::string nonFiniteText(float value) {
    if (std::isnan(value)) return "NaN";
    return value > 0 ? "Infinity" : "-Infinity";
}

// At least two digits, the sign in front of them: -5 -> "-05".
std::string twoDigits(int value) {
    int64_t magnitude = std::llabs(static_cast<int64_t>(value));
    std::string digits = std::to_string(magnitude);
    if (digits.size() < 2) digits.insert(0, "0");
    return value < 0 ? "-" + digits : digits;
}

} // namespace

std::string formatF0(float value) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    // std::round rounds halves away from zero on the exact value, so 0.49999997f stays 0.
    double rounded = std::round(static_cast<double>(value));
    if (rounded == 0.0) return "0";
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", rounded);
    return text;
}

std::string formatClock(int minutes, int seconds) { return twoDigits(minutes) + ":" + twoDigits(seconds); }

std::string formatFloat(float value) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

} // namespace engine
