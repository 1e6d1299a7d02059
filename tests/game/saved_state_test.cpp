/*
 * Checks how the game's saved state is named and read: numbered keys are a prefix with the number
 * appended, and a switch is an integer that counts as on only when it is 3. Each test of stored
 * values uses a fresh store in memory, so nothing carries over between cases.
 */
#include "game/menus/saved_state.h"

#include <gtest/gtest.h>

#include <optional>

namespace {
namespace saved = game::saved_state;

TEST(SavedStateTest, ComposedKeysAreThePrefixAndPlainDigits) {
    struct Case {
        std::string composed;
        const char* expected;
    };
    const Case cases[] = {
        {saved::levelKey(0), "Level0"},         {saved::truckKey(0), "Truck0"},
        {saved::firstKey(3), "First3"},         {saved::minutesKey(10), "Minutes10"},
        {saved::secondsKey(7), "Seconds7"},     {saved::engineKey(2), "Engine2"},
        {saved::speedKey(11), "Speed11"},       {saved::fuelKey(0), "Fuel0"},
        {saved::truckColorKey(7), "TruckColor7"}, {saved::levelslideKey(2), "levelslide2"},
        {saved::levelslideKey(13), "levelslide13"},
    };
    for (auto& c : cases) EXPECT_EQ(c.composed, c.expected);
}

TEST(SavedStateTest, OnlyThreeReadsAsOn) {
    struct Case {
        std::optional<int32_t> stored; // nullopt: never written
        bool on;
    };
    // The near misses matter: 1 is not "true" here, and neither the sign nor a larger number is
    // forgiven.
    const Case cases[] = {{3, true}, {0, false}, {1, false}, {-3, false}, {4, false}, {std::nullopt, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        engine::PreferenceStore store(":memory:");
        if (c.stored) store.setInt(std::string(saved::kBloom), *c.stored);
        // The same rule is checked on the value read and through `flag`, so the two can't drift
        // apart.
        EXPECT_EQ(saved::isOn(store.getInt(std::string(saved::kBloom))), c.on);
        EXPECT_EQ(saved::flag(store, saved::kBloom), c.on);
    }
}

TEST(SavedStateTest, FlagsAreWrittenAsThreeAndZero) {
    engine::PreferenceStore store(":memory:");
    saved::setFlag(store, saved::kFog, true);
    EXPECT_EQ(store.getInt("Fog"), saved::kOn);
    saved::setFlag(store, saved::kFog, false);
    EXPECT_EQ(store.getInt("Fog"), saved::kOff);
    // Switching off writes a 0 and keeps the key, so "off" can still be told from "never written".
    EXPECT_TRUE(store.hasKey("Fog"));
    // A float or string under a flag's key is not a flag.
    store.setFloat("Fog", 3.0f);
    EXPECT_FALSE(saved::flag(store, saved::kFog));
}

} // namespace
