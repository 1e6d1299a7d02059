#include "engine/core/Format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

TEST(FormatTest, F0RoundsHalvesAwayFromZero) {
    struct Case {
        float value;
        const char* expected;
    };
    const Case cases[] = {
        {0.0f, "0"},     {0.5f, "1"},         {1.5f, "2"},       {2.5f, "3"},
        {-0.5f, "-1"},   {-2.5f, "-3"},       {-0.4f, "0"},      {-0.0f, "0"},
        {0.49999997f, "0"}, {59.99f, "60"},   {119.5f, "120"},   {1234.4f, "1234"},
        {1e10f, "10000000000"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
    };
    for (auto& c : cases) EXPECT_EQ(engine::formatF0(c.value), c.expected) << c.value;
}

TEST(FormatTest, ClockShowsTwoDigitsAtLeast) {
    struct Case {
        int minutes, seconds;
        const char* expected;
    };
    const Case cases[] = {
        {5, 7, "05:07"}, {120, 0, "120:00"}, {0, 0, "00:00"}, {0, 59, "00:59"}, {10, 10, "10:10"}, {-1, 5, "-01:05"},
    };
    for (auto& c : cases) EXPECT_EQ(engine::formatClock(c.minutes, c.seconds), c.expected);
}

TEST(FormatTest, FloatTextIsShortestRoundTrip) {
    struct Case {
        float value;
        const char* expected;
    };
    const Case cases[] = {
        {1.5f, "1.5"}, {430.0f, "430"}, {0.1f, "0.1"}, {-0.25f, "-0.25"}, {0.0f, "0"}, {2.2369363f, "2.2369363"},
    };
    for (auto& c : cases) {
        std::string text = engine::formatFloat(c.value);
        EXPECT_EQ(text, c.expected);
        float back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, c.value) << text;
    }
}

TEST(FormatTest, CurveFactorAndULerp) {
    struct CurveCase {
        float x, expected;
    };
    const CurveCase curves[] = {{0, 0}, {0.5f, 0.75f}, {1, 1}, {0.1f, 0.19f}, {2, 0}, {-1, -3}};
    for (auto& c : curves) EXPECT_NEAR(engine::CurveFactor(c.x), c.expected, 1e-6f) << c.x;

    struct LerpCase {
        float from, to, v, expected;
    };
    const LerpCase lerps[] = {
        {0, 10, 0.5f, 5}, {0, 10, 0, 0}, {0, 10, 1, 10}, {0, 10, 1.5f, 15}, {10, 0, -0.5f, 15}, {-4, 4, 0.25f, -2},
    };
    for (auto& c : lerps) EXPECT_NEAR(engine::ULerp(c.from, c.to, c.v), c.expected, 1e-5f);
}

} // namespace
