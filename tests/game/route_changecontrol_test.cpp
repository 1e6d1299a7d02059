/*
 * Checks how the steering button switches a bus between wheel and button steering, and how hiding
 * it affects the next press. The component looks up its bus by the tag "bus" at start and again in
 * changeControl1(), while hidesteering() keeps using the bus found last.
 */
#include "engine/core/World.h"
#include "game/GameSetup.h"
#include "game/route/changecontrol.h"
#include "platform/car/CarController.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct SteeringButton {
    World world;
    GameObject& bus = world.createObject("Bus");
    platform::CarController& car = bus.addComponent<platform::CarController>();
    game::changecontrol& control = world.createObject("Steer").addComponent<game::changecontrol>();

    SteeringButton() {
        // The tag has to be set before the frame, because start searches by it.
        bus.tag = "bus";
        world.frame(0); // start finds the bus
    }
};

TEST(RouteChangeControl, HideThenChangeGivesBackTheModeThatWasOn) {
    struct Row {
        bool b, wheel;                 // before
        bool bAfterHide, wheelAfterHide;
        bool bAfterChange, wheelAfterChange;
    };
    // Hiding turns wheel mode off in both rows but also flips b, so the next change flips it back:
    // true, false, true with the wheel returning, or false, true, false with the buttons staying.
    const Row rows[] = {
        {true, true, false, false, true, true},
        {false, false, true, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.b ? "wheel chosen" : "buttons chosen");
        SteeringButton s;
        if (row.b) s.control.changeControl1();
        // A wrong starting state would make the later checks meaningless, so it ends the test
        // here.
        ASSERT_EQ(s.control.b, row.b);
        ASSERT_EQ(s.car.steeringWheelMode(), row.wheel);
        s.control.hidesteering();
        EXPECT_EQ(s.control.b, row.bAfterHide);
        EXPECT_EQ(s.car.steeringWheelMode(), row.wheelAfterHide);
        s.control.changeControl1();
        EXPECT_EQ(s.control.b, row.bAfterChange);
        EXPECT_EQ(s.car.steeringWheelMode(), row.wheelAfterChange);
    }
}

TEST(RouteChangeControl, PressingTwiceReturnsToTheEarlierMode) {
    SteeringButton s;
    s.control.changeControl1();
    EXPECT_TRUE(s.car.steeringWheelMode());
    s.control.changeControl1();
    EXPECT_FALSE(s.car.steeringWheelMode());
    EXPECT_FALSE(s.control.b);
}

TEST(RouteChangeControl, ChangeFindsTheBusAgainButHideUsesTheOneFoundLast) {
    SteeringButton s;
    GameObject& other = s.world.createObject("Other bus");
    auto& otherCar = other.addComponent<platform::CarController>();
    // Untagging the first bus leaves one object for the next search to find.
    s.bus.tag = "Untagged";
    other.tag = "bus";
    s.car.enableSteeringWheel();

    s.control.hidesteering(); // still the bus found at start
    EXPECT_FALSE(s.car.steeringWheelMode());
    // Wheel mode is put back on the first bus so that a change wrongly applied to it would show.
    s.car.enableSteeringWheel();
    s.control.changeControl1(); // b was true: the newly found bus leaves wheel mode
    EXPECT_EQ(s.control.player1.get(), &other);
    // The first bus keeps its wheel, since the change went to the other one. The next press then
    // turns the wheel on for that other bus.
    EXPECT_TRUE(s.car.steeringWheelMode());
    s.control.changeControl1();
    EXPECT_TRUE(otherCar.steeringWheelMode());
}

} // namespace
