#include "engine/core/Format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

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

template <class T>
T readBack(const char* text);
template <>
float readBack<float>(const char* text) { return std::strtof(text, nullptr); }
template <>
double readBack<double>(const char* text) { return std::strtod(text, nullptr); }

// A decimal d.ddd x 10^exponent with its digits as text.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;

    // As std::to_chars writes scientific notation: "-1.5e-07", "1e+20".
    std::string scientific() const {
        std::string out = negative ? "-" : "";
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        const int magnitude = std::abs(exponent);
        out += exponent < 0 ? "e-" : "e+";
        if (magnitude < 10) out += '0';
        return out + std::to_string(magnitude);
    }

    // One unit more or less in the last digit, the count of digits kept.
    Decimal nextUp() const {
        Decimal out = *this;
        size_t i = out.digits.size();
        while (i > 0 && out.digits[i - 1] == '9') out.digits[--i] = '0';
        if (i == 0) {
            out.digits = "1" + out.digits.substr(0, out.digits.size() - 1);
            ++out.exponent;
        } else {
            ++out.digits[i - 1];
        }
        return out;
    }
    Decimal nextDown() const {
        Decimal out = *this;
        size_t i = out.digits.size();
        while (i > 0 && out.digits[i - 1] == '0') out.digits[--i] = '9';
        if (i > 0) --out.digits[i - 1];
        if (out.digits[0] == '0') {
            out.digits = out.digits.substr(1) + "9";
            --out.exponent;
        }
        return out;
    }
};

Decimal parseScientific(const char* text) {
    Decimal out;
    const char* at = text;
    if (*at == '-') {
        out.negative = true;
        ++at;
    }
    for (; *at && *at != 'e'; ++at)
        if (*at != '.') out.digits += *at;
    out.exponent = std::atoi(at + 1);
    return out;
}

// The shortest decimal that reads back as `value` (finite, not zero); of several that short,
// the nearest to it.
template <class T>
Decimal shortestDecimal(T value) {
    constexpr int maxDigits = std::numeric_limits<T>::max_digits10;
    char text[64];
    for (int count = 1;; ++count) {
        // "%.*e" rounds correctly: the nearest decimal of this many digits.
        std::snprintf(text, sizeof text, "%.*e", count - 1, static_cast<double>(value));
        const Decimal nearest = parseScientific(text);
        if (count == maxDigits || readBack<T>(nearest.scientific().c_str()) == value) return nearest;
        // Next to a power of two the gap below is half the gap above, so the nearest may fall
        // outside while its neighbour above still reads back.
        for (const Decimal& neighbour : {nearest.nextUp(), nearest.nextDown()})
            if (readBack<T>(neighbour.scientific().c_str()) == value) return neighbour;
    }
}

// The shortest text that reads back as `value` (finite), as the shorter of plain and scientific
// notation, plain on a tie: 1.5 -> "1.5", 1e20f -> "1e+20", 123456792.0f -> "123456792". The
// same text as std::to_chars gives, worked out with printf alone, which every C library has.
template <class T>
std::string shortestText(T value) {
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    Decimal decimal = shortestDecimal(value);
    while (decimal.digits.size() > 1 && decimal.digits.back() == '0') decimal.digits.pop_back();
    const std::string scientific = decimal.scientific();
    const int count = static_cast<int>(decimal.digits.size());
    std::string plain;
    if (decimal.exponent < 0) {
        plain = (decimal.negative ? "-0." : "0.") + std::string(static_cast<size_t>(-decimal.exponent - 1), '0') + decimal.digits;
    } else if (count <= decimal.exponent + 1) {
        // A whole number: its exact digits, as long as the padded shortest ones and nearer.
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(value));
        plain = whole;
    } else {
        const size_t point = static_cast<size_t>(decimal.exponent + 1);
        plain = (decimal.negative ? "-" : "") + decimal.digits.substr(0, point) + "." + decimal.digits.substr(point);
    }
    return plain.size() <= scientific.size() ? plain : scientific;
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
    return shortestText(value);
}

} // namespace engine

namespace engine {

std::string formatDouble(double value) {
    if (!std::isfinite(value)) return nonFiniteText(static_cast<float>(value));
    return shortestText(value);
}

} // namespace engine
