/*
 * Pins down the text that the number formatters give and the values of two small math helpers.
 * Most tests walk a table of inputs and expected results. The float and double formatters are also
 * compared with std::to_chars over 20000 values each, through one template that takes the
 * formatter as a function pointer.
 */
#include "engine/core/Format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

TEST(FormatTest, F0RoundsHalvesAwayFromZero) {
    struct Case {
        float value;
        const char* expected;
    };
    // 0.49999997f guards against rounding by adding 0.5: in float that sum becomes 1, and the text
    // would be "1". Values that round to zero from below lose their sign, so -0.4 gives "0".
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
    // Two digits are a minimum and not a limit, so 120 minutes stay "120:00". A minus sign comes
    // before the padding: -1 gives "-01".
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

// The text is worked out without std::to_chars (the browser's C++ library lacks it for floats)
// and must match it everywhere: tiny, huge, powers of two (uneven rounding gaps), and a sweep of
// bit patterns over the whole range.
template <class T, class Bits>
void expectSameAsToChars(const char* kind, std::string (*format)(T)) {
    // The literals are floats in both runs. The double run sees them widened, so 0.001f is no
    // longer the double nearest to 0.001 and needs more digits.
    std::vector<T> values = {1e20f, 1e-5f, 123456789.0f, 0.001f, 1e-7f, 16777216.0f, 3.4028235e38f, 1.1754944e-38f, 1e-45f,
                             0.30000001f, 100.0f, 1234.5f, -8.5e-3f, 1e16f, 1e15f};
    // The powers run from 2^-140, which is subnormal as a float but normal as a double, up to
    // 2^120.
    for (int power = -140; power <= 120; power += 3) values.push_back(std::ldexp(T(1), power));
    // The fixed seed gives the same values on each run, so a mismatch can be reproduced.
    std::mt19937_64 random(7);
    while (values.size() < 20000) {
        // Random bits, unlike random numbers from an interval, spread over all exponents. Bits
        // must be as wide as T, since the copy below reads sizeof value bytes from it. Infinities
        // and NaNs are dropped and drawn again.
        const Bits bits = static_cast<Bits>(random());
        T value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) values.push_back(value);
    }
    int mismatches = 0;
    for (T value : values) {
        char expected[64];
        auto end = std::to_chars(expected, expected + sizeof expected, value).ptr;
        const std::string text = format(value);
        // The counter goes up for each mismatch, but only the first five are printed, so a broken
        // formatter does not flood the output.
        if (text != std::string(expected, end) && ++mismatches <= 5)
            ADD_FAILURE() << kind << " " << std::string(expected, end) << " came out as " << text;
    }
    EXPECT_EQ(mismatches, 0) << kind;
}

TEST(FormatTest, FloatAndDoubleTextMatchToCharsEverywhere) {
    expectSameAsToChars<float, uint32_t>("float", engine::formatFloat);
    expectSameAsToChars<double, uint64_t>("double", engine::formatDouble);
}

TEST(FormatTest, CurveFactorAndULerp) {
    struct CurveCase {
        float x, expected;
    };
    // The values fit x * (2 - x): 0.5 * 1.5 = 0.75 and 0.1 * 1.9 = 0.19. Inputs outside 0 to 1 are
    // not clamped, so 2 gives 0 and -1 gives -3.
    const CurveCase curves[] = {{0, 0}, {0.5f, 0.75f}, {1, 1}, {0.1f, 0.19f}, {2, 0}, {-1, -3}};
    for (auto& c : curves) EXPECT_NEAR(engine::CurveFactor(c.x), c.expected, 1e-6f) << c.x;

    struct LerpCase {
        float from, to, v, expected;
    };
    // The factor is not clamped either: 10 + (0 - 10) * -0.5 = 15.
    const LerpCase lerps[] = {
        {0, 10, 0.5f, 5}, {0, 10, 0, 0}, {0, 10, 1, 10}, {0, 10, 1.5f, 15}, {10, 0, -0.5f, 15}, {-4, 4, 0.25f, -2},
    };
    for (auto& c : lerps) EXPECT_NEAR(engine::ULerp(c.from, c.to, c.v), c.expected, 1e-5f);
}

} // namespace
