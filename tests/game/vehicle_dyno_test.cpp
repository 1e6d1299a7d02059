// The upgradable truck on a flat yard, driven as a player would: top speed, 0-50 km/h, stopping
// distance, and what an engine and top-speed upgrade buys.
#include "vehicle_truck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace vehicle_test;

namespace {

struct Figures {
    float zeroTo50 = -1;  // seconds
    float topMph = 0;     // highest speed over the last 10 s of a minute flat out
    int gearAtTop = -1;
    float stopMetres = -1; // from 50 km/h, full reverse pedal
};

Figures dyno(float enginePower, float maxSpeed) {
    Figures f;
    {
        TruckYard yard;
        yard.controller().enginePower = enginePower;
        yard.controller().maxSpeed = maxSpeed;
        yard.drive(1);
        f.zeroTo50 = yard.runUntil(30, [&] { return yard.kmh() >= 50; });
        yard.run(50 - f.zeroTo50);
        for (int i = 0; i < 10 * 60; ++i) {
            yard.run(TruckYard::kFrame);
            f.topMph = std::max(f.topMph, yard.mph());
        }
        f.gearAtTop = yard.controller().currentGear;
    }
    {
        TruckYard yard;
        yard.controller().enginePower = enginePower;
        yard.drive(1);
        yard.runUntil(30, [&] { return yard.kmh() >= 50; });
        const float from = yard.along();
        yard.drive(-1);
        if (yard.runUntil(20, [&] { return yard.forwardSpeed() <= 0.05f; }) > 0) f.stopMetres = yard.along() - from;
    }
    std::printf("dyno: enginePower %.0f, maxSpeed %.0f mph: 0-50 km/h %.2f s, top %.1f mph in gear %d, stop from 50 km/h %.1f m\n",
                enginePower, maxSpeed, f.zeroTo50, f.topMph, f.gearAtTop, f.stopMetres);
    return f;
}

TEST(VehicleDyno, StockTruckTopsOutAtMaxSpeedAndStopsShort) {
    const Figures stock = dyno(1400, 74);
    EXPECT_GT(stock.zeroTo50, 2.5f) << "a loaded truck, not a sports car";
    EXPECT_LT(stock.zeroTo50, 10);
    EXPECT_GT(stock.topMph, 72) << "the drag lets it reach maxSpeed";
    EXPECT_LT(stock.topMph, 76) << "and holds it there";
    EXPECT_EQ(stock.gearAtTop, 2) << "74 mph lies in the 60-90 mph band";
    EXPECT_GT(stock.stopMetres, 5);
    EXPECT_LT(stock.stopMetres, 35);
}

TEST(VehicleDyno, AnUpgradeStepIsMeasurablyFaster) {
    const Figures stock = dyno(1400, 74);
    const Figures upgraded = dyno(1800, 84);
    EXPECT_LT(upgraded.zeroTo50, stock.zeroTo50 * 0.9f);
    EXPECT_GT(upgraded.topMph, stock.topMph + 6);
    EXPECT_LT(upgraded.topMph, 86);
}

} // namespace
