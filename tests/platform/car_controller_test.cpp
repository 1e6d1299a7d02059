/*
 * Drives a bus through its on-screen controls in a simulated yard and checks pedals, speed limits,
 * steering lock and the choice between arrow buttons and steering wheel. Yard builds the world,
 * canvas and bus, and connects the controls to the CarController. Tests inject touches that stay
 * down until they are lifted with the same finger number, and a touch has an effect once frames
 * are run. Readings come from the controller, the wheel widget and the bus's transform.
 */
#include "engine/EngineSetup.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/geometry/Heightfield.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "platform/PlatformSetup.h"
#include "platform/car/CarController.h"
#include "platform/car/SteeringWheel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace engine;
using platform::CarController;

namespace {

// Degrees from the +z axis, growing towards +x: facing +z gives 0 and facing +x gives 90. The
// result lies between -180 and 180, so a difference of two headings is the angle turned only if
// that boundary was not crossed.
float headingOf(const Transform& t) { return glm::degrees(std::atan2(t.forward().x, t.forward().z)); }

// A bus from the package's first template on a wide flat yard, with the on-screen controls
// on a canvas, pressed through injected touches as a player's fingers would.
class Yard {
public:
    Yard() {
        // Engine and platform component types are both registered before the bus is instantiated
        // from its template.
        registerEngineComponents(world_.registry());
        platform::registerPlatformComponents(world_.registry());
        EngineConfig config;
        installEngineSystems(world_, config);
        platform::installPlatform(world_);

        GameObject& ground = world_.createObject("Ground");
        ground.transform().setPosition({-2000, 0, -2000});
        auto flat = std::make_shared<Heightfield>();
        flat->resize(65, {4000, 0, 4000});
        auto terrain = std::make_shared<TerrainCollider>();
        terrain->heightfield = flat;
        ground.attach(terrain);

        GameObject& canvas = world_.createObject("Canvas");
        canvas.addComponent<Canvas>();
        // Positions are button centres. Buttons are 140 wide, so centres at 980 and 1140 leave a
        // gap of 20 and a touch on one pedal cannot fall on the other.
        accelerator_ = &button(canvas, "Accelerator", {1140, 150});
        brake_ = &button(canvas, "Brake", {980, 150});
        // The arrow buttons and the wheel hang under separate parents, so each group can be shown
        // or hidden as a whole.
        buttons_ = world_.createObject("ButtonControls", &canvas);
        left_ = &button(*buttons_, "Left", {120, 150});
        right_ = &button(*buttons_, "Right", {300, 150});
        wheels_ = world_.createObject("WheelControls", &canvas);
        GameObject& wheel = widget(*wheels_, "Wheel", {640, 360}, {300, 300});
        wheel_ = &wheel.addComponent<platform::SteeringWheel>();

        // The quaternion takes w first, so this is no rotation and the bus starts with heading 0.
        bus_ = world_.instantiate("suv", {0, 0, 0}, Quat(1, 0, 0, 0));
        car_ = bus_->getComponent<CarController>();
        // The controls exist only in this canvas, so they are connected by hand, before the first
        // frame runs.
        car_->accelerator = accelerator_;
        car_->brakePedal = brake_;
        car_->leftButton = left_;
        car_->rightButton = right_;
        car_->steeringWheel = wheel_;
        car_->buttonControls = buttons_;
        car_->wheelControls = wheels_;
        run(1.0f); // settle on the springs
    }

    World& world() { return world_; }
    CarController& car() { return *car_; }
    GameObject& bus() { return *bus_; }
    GameObject& buttonControls() { return *buttons_; }
    GameObject& wheelControls() { return *wheels_; }
    platform::SteeringWheel& wheel() { return *wheel_; }
    Input& input() { return *world_.system<Input>(); }
    float speed() const { return car_->forwardSpeed(); }

    void run(float seconds) {
        // Rounded to whole frames: 1.5 s is 90 frames, and 0.02 s is 1.2, which becomes a single
        // frame.
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) world_.frame(1.0f / 60);
    }
    // Runs until `done` holds or the time is up; the seconds it took, or a negative value.
    template <class Done>
    float runUntil(float limit, Done done) {
        for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
            world_.frame(1.0f / 60);
            // Tested after the frame, so success returns at least 1/60 and a check for a result
            // above 0 tells it from a timeout.
            if (done()) return (i + 1) / 60.0f;
        }
        return -1;
    }

    Vec2 centre(Button& b) { return world_.system<UiSystem>()->screenCenter(b.gameObject()); }
    // Presses without running a frame. The finger stays down until lift() is called with the same
    // number, so controls held together need different fingers.
    void hold(Button& b, int finger) { input().injectTouch(finger, TouchPhase::Began, centre(b)); }
    void lift(Button& b, int finger) { input().injectTouch(finger, TouchPhase::Ended, centre(b)); }
    Button& acceleratorPedal() { return *accelerator_; }
    Button& brakePedal() { return *brake_; }
    Button& rightButton() { return *right_; }

    // Grabs the wheel at its top and drags it round its centre by `degrees` (clockwise positive).
    void turnWheel(float degrees, int finger) {
        const Vec2 c = world_.system<UiSystem>()->screenCenter(wheel_->gameObject());
        const float r = 120;
        // The grab point is 120 above the centre, inside the wheel's half width of 150.
        input().injectTouch(finger, TouchPhase::Began, c + Vec2(0, r));
        world_.frame(1.0f / 60);
        // The drag is cut into small moves so that its direction is clear: 90 degrees takes steps
        // of 10, and -360 takes steps of 40. A full circle in one move would end where it began
        // and look like no turn.
        const int steps = 9;
        for (int k = 1; k <= steps; ++k) {
            const float a = glm::radians(degrees * k / steps);
            // Sine on x and cosine on y start at the top and go clockwise: 0 degrees is (0, 120),
            // 90 degrees is (120, 0).
            input().injectTouch(finger, TouchPhase::Moved, c + Vec2(std::sin(a), std::cos(a)) * r);
            world_.frame(1.0f / 60);
        }
    }
    void releaseWheel(int finger) {
        const Vec2 c = world_.system<UiSystem>()->screenCenter(wheel_->gameObject());
        // No frame is run here, so the wheel reacts on the caller's next one.
        input().injectTouch(finger, TouchPhase::Ended, c);
    }

private:
    GameObject& widget(GameObject& parent, const std::string& name, Vec2 at, Vec2 size) {
        GameObject& o = *world_.createObject(name, &parent);
        auto& r = o.addComponent<UiRect>();
        // With both anchors on the same corner, the position is an offset from that corner and
        // sizeDelta is the full size.
        r.anchorMin = r.anchorMax = {0, 0};
        r.anchoredPosition = at;
        r.sizeDelta = size;
        o.addComponent<Image>();
        return o;
    }
    Button& button(GameObject& parent, const std::string& name, Vec2 at) {
        return widget(parent, name, at, {140, 140}).addComponent<Button>();
    }

    World world_;
    // The pointers below refer to objects that live in world_ and do not own them.
    GameObject* bus_ = nullptr;
    CarController* car_ = nullptr;
    Button* accelerator_ = nullptr;
    Button* brake_ = nullptr;
    Button* left_ = nullptr;
    Button* right_ = nullptr;
    GameObject* buttons_ = nullptr;
    GameObject* wheels_ = nullptr;
    platform::SteeringWheel* wheel_ = nullptr;
};

TEST(CarController, AcceleratesBrakesToAStopThenReversesOnTheBrake) {
    Yard yard;
    auto& speedometer = yard.world().createObject("Speed").addComponent<Text>();
    yard.car().speedText = Ref<Text>(&speedometer);
    // Builds the expected text from the speed at the moment of the call. The sign is dropped and
    // the value rounded: 3 m/s is 6.71 mph and reads "7 mph".
    const auto shownMph = [&] { return std::to_string(static_cast<int>(std::lround(std::abs(yard.speed()) * 2.2369363f))) + " mph"; };
    const Vec3 start = yard.bus().transform().position();
    EXPECT_NEAR(yard.speed(), 0, 0.02f) << "stands still with no pedal";

    yard.hold(yard.acceleratorPedal(), 1);
    yard.run(4);
    const float after4 = yard.speed();
    yard.run(4);
    const float after8 = yard.speed();
    EXPECT_GT(after4, 2.0f);
    EXPECT_GT(after8, after4 + 1.0f) << "still gaining speed";
    EXPECT_LT(after8 * 3.6f, 60) << "a heavy bus takes its time";
    EXPECT_GT(glm::dot(yard.bus().transform().position() - start, yard.bus().transform().forward()), 20);
    yard.run(0.02f);
    EXPECT_EQ(speedometer.text, shownMph()) << "miles per hour, unsigned going forwards";

    yard.lift(yard.acceleratorPedal(), 1);
    yard.hold(yard.brakePedal(), 2);
    // Ends on the first frame below 0.1 m/s, while the bus is barely stopped, so the check on
    // reversing() below catches a controller that changes direction too early.
    const float stopping = yard.runUntil(10, [&] { return yard.speed() < 0.1f; });
    ASSERT_GT(stopping, 0) << "the brake brings it to a stop";
    EXPECT_GT(stopping, 1.0f) << "the brakes bite progressively";
    EXPECT_FALSE(yard.car().reversing()) << "reverse only once it stands";

    yard.run(3); // keep holding the brake at a standstill
    EXPECT_TRUE(yard.car().reversing());
    EXPECT_LT(yard.speed(), -0.5f) << "holding the brake at a standstill backs up";
    // reverseSpeed is in km/h and the speed in m/s, negative when backing up. The 0.2 is slack: a
    // limit of 18 km/h would allow down to -5.2 m/s.
    EXPECT_GT(yard.speed(), -yard.car().reverseSpeed / 3.6f - 0.2f);
    yard.run(0.02f);
    EXPECT_EQ(speedometer.text, "R " + shownMph()) << "reversing shows R and the speed";

    yard.lift(yard.brakePedal(), 2);
    yard.hold(yard.acceleratorPedal(), 1);
    // Both conditions are needed, since leaving reverse does not yet mean the bus is moving
    // forward.
    EXPECT_GT(yard.runUntil(6, [&] { return !yard.car().reversing() && yard.speed() > 0.5f; }), 0)
        << "the accelerator stops the reversing bus and drives it forward again";
}

TEST(CarController, TopSpeedIsHeldNearTheGovernedSpeed) {
    Yard yard;
    yard.hold(yard.acceleratorPedal(), 1);
    // 4200 frames with the pedal held give the heavy bus time to reach its limit; the speed must
    // then lie between 90 and 101 percent of topSpeed.
    yard.run(70);
    const float top = yard.car().topSpeed;
    EXPECT_GT(yard.car().speedKmh(), top * 0.9f);
    EXPECT_LT(yard.car().speedKmh(), top * 1.01f);
}

TEST(CarController, RightButtonSteersRightAndLockShrinksWithSpeed) {
    Yard yard;
    yard.hold(yard.rightButton(), 3);
    yard.run(1.5f);
    EXPECT_NEAR(yard.car().steerAngle(), yard.car().maxSteerAngle, 0.5f) << "full lock at a standstill";

    // Taken with the wheels already at full lock and before the accelerator is pressed, so the
    // difference below is the turn made while driving.
    const float heading = headingOf(yard.bus().transform());
    yard.hold(yard.acceleratorPedal(), 1);
    yard.run(5);
    const float turned = headingOf(yard.bus().transform()) - heading;
    EXPECT_GT(turned, 20) << "positive yaw: the bus turned right";

    yard.lift(yard.rightButton(), 3);
    // The button is up for these ten seconds, so the bus gathers speed with the steering released.
    yard.run(10);
    // 8 m/s is 28.8 km/h. Below that the reduced lock checked next would prove little, so the test
    // stops here.
    ASSERT_GT(yard.speed(), 8);
    yard.hold(yard.rightButton(), 3);
    yard.run(2);
    EXPECT_GT(yard.car().steerAngle(), yard.car().minSteerAngle);
    EXPECT_LT(yard.car().steerAngle(), yard.car().maxSteerAngle * 0.85f) << "less lock at speed";
}

TEST(CarController, SteeringWheelModeDecidesWhichControlSteers) {
    struct Case {
        bool wheelMode;
        bool useWheel; // else the right button
        bool steers;
    };
    // The four combinations of mode and control; the bus should steer just where the two agree.
    const Case cases[] = {{false, false, true}, {false, true, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        Yard yard;
        if (c.wheelMode) yard.car().enableSteeringWheel();
        // Six frames for the controller to act on the mode before the visibility of the two groups
        // is checked.
        yard.run(0.1f);
        EXPECT_EQ(yard.car().steeringWheelMode(), c.wheelMode);
        EXPECT_EQ(yard.buttonControls().activeSelf(), !c.wheelMode) << "the arrow buttons show while the wheel is off";
        EXPECT_EQ(yard.wheelControls().activeSelf(), c.wheelMode);
        // Hidden controls cannot be touched, so reach the hidden one from code as a stray finger would.
        if (c.useWheel) {
            yard.wheelControls().setActive(true);
            yard.turnWheel(90, 4);
        } else {
            yard.buttonControls().setActive(true);
            yard.hold(yard.rightButton(), 4);
        }
        // The finger is still down during this second, so a control that counts has time to turn
        // the wheels past 10 degrees.
        yard.run(1);
        if (c.steers) EXPECT_GT(yard.car().steerAngle(), 10) << "mode " << c.wheelMode << " wheel " << c.useWheel;
        else EXPECT_NEAR(yard.car().steerAngle(), 0, 0.01f) << "mode " << c.wheelMode << " wheel " << c.useWheel;
    }
}

TEST(CarController, SteeringWheelTurnsWithTheFingerAndSpringsBack) {
    Yard yard;
    yard.car().enableSteeringWheel();
    yard.turnWheel(90, 4);
    EXPECT_NEAR(yard.wheel().angle(), 90, 1);
    EXPECT_GT(yard.wheel().value(), 0) << "clockwise is right";
    yard.turnWheel(-360, 5); // a second finger is ignored while the first holds it
    EXPECT_NEAR(yard.wheel().angle(), 90, 1);
    yard.releaseWheel(4);
    yard.run(1);
    // Compared exactly: within one second the wheel must come back to 0 itself, while the steering
    // angle is allowed half a degree.
    EXPECT_EQ(yard.wheel().angle(), 0);
    EXPECT_NEAR(yard.car().steerAngle(), 0, 0.5f);
}

} // namespace
