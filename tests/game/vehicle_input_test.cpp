/*
 * Drives the player's controls from injected keys, axes, tilt and touches through to the truck's
 * inputs, and checks the camera, flare, horn, pause and scheme-menu components beside them. Each
 * test builds a ControlRoom, sets preferences or fields, runs frames and reads the result. Order
 * matters: stored preferences and start-up fields must be in place before the first frame, which
 * applies them and finds the truck. Input therefore reaches the truck from the second frame on,
 * and many tests spend one frame before they begin. Calls such as Steer() also take their step
 * from the length of the last frame.
 */
#include "engine/audio/AudioSource.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "game/menus/saved_state.h"
#include "game/vehicle/CameraSwitch.h"
#include "game/vehicle/FlareLookAt.h"
#include "game/vehicle/VehicleHorn.h"
#include "vehicle_input_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using namespace engine;
using game::InputType;
using vehicle_input_test::ControlRoom;

namespace {

constexpr float kStep = 34.0f / 60; // one Steer call's share of the way at 60 frames per second

// ---------------------------------------------------------------- control scheme at start

struct SchemeCase {
    const char* name;
    std::optional<int> stored; // "Controll", or none stored
    // The expected state after the first frame: which panel is active and which steering source is
    // switched on.
    bool wheelPanel, arrowPanel, wheelSteering, tiltSteering;
};

TEST(InputSystem, StoredSchemeChoosesPanelsAndSteering) {
    // The scene shows both panels and steers from neither, so an untouched value stands out.
    const SchemeCase cases[] = {
        {"arrow buttons", 0, false, true, false, false},
        {"steering wheel", 1, true, false, true, false},
        {"tilt", 2, false, false, false, true},
        {"unknown value leaves the scene's settings", 7, true, true, false, false},
        {"nothing stored means arrow buttons", std::nullopt, false, true, false, false},
    };
    for (const SchemeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ControlRoom room;
        // The scheme is read at start, so it has to be stored before the first frame runs. Leaving
        // it out tests the default.
        if (c.stored) room.world().prefs().setInt(game::saved_state::kControll, *c.stored);
        room.frame();
        EXPECT_EQ(room.object("Canvas/Mobile/WheelPanel").activeSelf(), c.wheelPanel);
        EXPECT_EQ(room.object("Canvas/Mobile/Arrows").activeSelf(), c.arrowPanel);
        EXPECT_EQ(room.controls().sWheelControl, c.wheelSteering);
        EXPECT_EQ(room.controls().accelInput, c.tiltSteering);
    }
}

struct SwitchCase {
    InputType scene;
    bool autoSwitch;
    InputType after;
    bool panelShown;
};

TEST(InputSystem, AutoSwitchForcesMobileAndTheTypeShowsTheControlPanel) {
    const SwitchCase cases[] = {
        {InputType::Keyboard, false, InputType::Keyboard, false},
        {InputType::Keyboard, true, InputType::Mobile, true},
        {InputType::Mobile, false, InputType::Mobile, true},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << int(c.scene) << ", autoSwitch " << c.autoSwitch);
        ControlRoom room;
        room.controls().controllType = c.scene;
        room.controls().autoSwitch = c.autoSwitch;
        // The panel starts in the opposite state, so the row passes only if the first frame really
        // switches it.
        room.object("Canvas/Mobile").setActive(!c.panelShown);
        room.frame();
        EXPECT_EQ(room.controls().controllType, c.after);
        EXPECT_EQ(room.object("Canvas/Mobile").activeSelf(), c.panelShown);
    }
}

TEST(InputSystem, NothingReachesTheTruckBeforeTheEndOfTheFirstFrame) {
    ControlRoom room;
    room.controls().controllType = InputType::Mobile;
    // Pressed before any frame has run: the value waits in the input system and is delivered in
    // the second frame, not lost.
    room.controls().Throttle();
    room.frame();
    EXPECT_EQ(room.truck().throttleInput, 0) << "the truck is found only at the end of the first frame";
    room.frame();
    EXPECT_EQ(room.truck().throttleInput, 1);
}

// ---------------------------------------------------------------- steering sources

TEST(InputSystem, KeyboardOverridesTiltAndWheelInTheSameFrame) {
    struct Case {
        InputType type;
        float steer;
    };
    // Tilt reads full right, the held wheel half right, the keyboard a quarter left.
    for (const Case& c : {Case{InputType::Keyboard, -0.25f}, Case{InputType::Mobile, 0.5f}}) {
        SCOPED_TRACE(int(c.type));
        ControlRoom room;
        // Scheme 1 switches the wheel on, and tilt is added by hand below. No stored scheme turns
        // both on, but together they show which source has the last word.
        room.world().prefs().setInt(game::saved_state::kControll, 1);
        room.controls().controllType = c.type;
        room.controls().accelInput = true;
        room.controls().accelSmooth = 0; // the reading at once
        // A wheel that is not held would spring back towards 0. Held at 100 of its 200 degrees it
        // keeps steering by 0.5.
        room.wheel().wheelBeingHeld = true;
        room.wheel().wheelAngle = 100;
        room.input().injectAcceleration({0.5f, 0, -0.8f});
        room.input().injectAxis("Horizontal", -0.25f);
        room.frames(3);
        // GetAxisH still holds the tilt value, 0.5 x 10 clamped to 1, although the truck received
        // the later source. This shows that tilt was processed and then overridden, not skipped.
        EXPECT_FLOAT_EQ(room.controls().GetAxisH, 1) << "tilt ran first";
        EXPECT_FLOAT_EQ(room.truck().steerInput, c.steer);
    }
}

TEST(InputSystem, TiltIsSmoothedScaledAndClamped) {
    ControlRoom room;
    room.world().prefs().setInt(game::saved_state::kControll, 2);
    room.controls().controllType = InputType::Mobile;
    room.input().injectAcceleration({0.03f, 0, -1});
    room.frames(2); // the first frame only finds the truck
    // The reading of 0.03 moves the smoothed value by 0.03 / 30 = 0.001, which becomes 0.01 after
    // the factor of 10.
    EXPECT_NEAR(room.truck().steerInput, 0.01f, 1e-5f) << "1/30 of the way in one 60 Hz frame, times 10";
    // After 300 frames less than a ten-thousandth of the gap is left, since 29/30 to the power of
    // 300 is about 0.00004.
    room.frames(300);
    EXPECT_NEAR(room.truck().steerInput, 0.3f, 1e-3f);
    room.input().injectAcceleration({0.5f, 0, -0.8f});
    room.frames(300);
    // The smoothed reading goes all the way to 0.5; only the steering made from it, 5 before the
    // limit, is clamped to 1.
    EXPECT_NEAR(room.controls().curAc.x, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(room.truck().steerInput, 1);
}

TEST(InputSystem, TiltWithoutSmoothingSurvivesAPausedFrame) {
    ControlRoom room;
    room.world().prefs().setInt(game::saved_state::kControll, 2);
    room.controls().controllType = InputType::Mobile;
    room.controls().accelSmooth = 0;
    room.input().injectAcceleration({0.03f, 0, -1});
    room.frames(2);
    EXPECT_FLOAT_EQ(room.controls().GetAxisH, 0.3f) << "no smoothing: the reading at once";
    // With no smoothing time and no frame time, a share worked out as time over smoothing would be
    // 0 / 0. That is NaN, and a NaN stored in a running value never leaves it, so the check comes
    // after time runs again.
    room.world().time().setTimeScale(0);
    room.frames(2);
    room.world().time().setTimeScale(1);
    room.frame();
    EXPECT_FLOAT_EQ(room.controls().GetAxisH, 0.3f) << "a frame of no time must not poison the smoothed value";
    EXPECT_FLOAT_EQ(room.truck().steerInput, 0.3f);
}

// ---------------------------------------------------------------- pedals and reverse

TEST(InputSystem, KeyboardPedalFollowsTheReverseGearAndPullingBackIsTheHandBrake) {
    struct Case {
        bool reversing;
        float vertical;
        bool space;
        float motor;
        bool hand;
    };
    // The reverse gear alone decides the sign of the pedal. Pulling back gives no drive in either
    // gear and sets the hand brake, as Space does, so a vertical of -1 never drives the truck
    // backwards.
    const Case cases[] = {
        {false, 1, false, 1, false}, {true, 1, false, -1, false}, {true, -1, false, 0, true},
        {false, -1, false, 0, true}, {false, 0, true, 0, true},   {false, 0, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "reversing " << c.reversing << ", vertical " << c.vertical << ", space " << c.space);
        ControlRoom room;
        room.controls().reversing = c.reversing;
        room.input().injectAxis("Vertical", c.vertical);
        if (c.space) room.input().injectKey(Key::Space, true);
        // The first frame finds the truck and the second hands it the input.
        room.frames(2);
        EXPECT_EQ(room.truck().throttleInput, c.motor);
        EXPECT_EQ(room.truck().handBrake, c.hand);
    }
}

TEST(InputSystem, RKeyTogglesReverseAndItsPicture) {
    ControlRoom room;
    game::InputSystem& controls = room.controls();
    auto& picture = *room.object("Canvas/Mobile/Reverse").getComponent<Image>();
    ASSERT_TRUE(controls.reverseOnSprite && controls.reverseOffSprite);
    // If both pictures were the same, the sprite check in the loop would prove nothing.
    ASSERT_NE(controls.reverseOnSprite, controls.reverseOffSprite);
    room.frame();
    // The axis stays at full for the rest of the test, so a change of sign in the throttle can
    // come only from the gear.
    room.input().injectAxis("Vertical", 1);
    for (bool expected : {true, false}) {
        room.input().injectKey(Key::R, true);
        room.frame();
        // The frame with the key up shows that releasing it does not toggle again, and gives the
        // next pass a new press to detect.
        room.input().injectKey(Key::R, false);
        room.frame();
        EXPECT_EQ(controls.reversing, expected);
        EXPECT_EQ(picture.sprite, expected ? controls.reverseOnSprite : controls.reverseOffSprite);
        EXPECT_EQ(room.truck().throttleInput, expected ? -1 : 1);
    }

    controls.reverseImage = nullptr; // optional: the gear still changes
    // The key stays down for two frames. One toggle per press leaves the gear in reverse; one per
    // frame would have taken it out again.
    room.input().injectKey(Key::R, true);
    room.frame();
    room.frame();
    EXPECT_TRUE(controls.reversing);
    EXPECT_EQ(room.truck().throttleInput, -1) << "the frame went on to the truck";
}

TEST(InputSystem, ReverseButtonAndGasPedalOnTheScreen) {
    ControlRoom room;
    room.controls().controllType = InputType::Mobile;
    room.frame();
    const Vec2 gas = room.centreOf("Canvas/Mobile/Gas");
    // The touch runs one frame, and in that same frame the pedal's trigger calls Throttle() and
    // the value arrives at the truck.
    room.touch(TouchPhase::Began, gas);
    EXPECT_EQ(room.truck().throttleInput, 1);
    room.touch(TouchPhase::Ended, gas);
    EXPECT_EQ(room.truck().throttleInput, 0);

    // The reverse control is a Button and not an EventTrigger, so it takes a press and a lift on
    // the same spot to count as a click.
    const Vec2 reverse = room.centreOf("Canvas/Mobile/Reverse");
    room.touch(TouchPhase::Began, reverse);
    room.touch(TouchPhase::Ended, reverse);
    EXPECT_TRUE(room.controls().reversing);
    EXPECT_EQ(room.object("Canvas/Mobile/Reverse").getComponent<Image>()->sprite, room.controls().reverseOnSprite);
    room.touch(TouchPhase::Began, gas);
    EXPECT_EQ(room.truck().throttleInput, -1);
}

TEST(InputSystem, ReleasesActOnlyForMobile) {
    struct Case {
        InputType type;
        float motor, steer;
    };
    // Throttle() and Steer() work for both types, but the releases are ignored for the keyboard.
    // Its row therefore keeps the full throttle and one steering step.
    for (const Case& c : {Case{InputType::Mobile, 0, 0}, Case{InputType::Keyboard, 1, kStep}}) {
        SCOPED_TRACE(int(c.type));
        ControlRoom room;
        room.controls().controllType = c.type;
        // Steer() scales with the frame time, so a 1/60 s frame has to run first for the step to
        // equal kStep.
        room.frame();
        room.controls().Throttle();
        room.controls().Steer(true);
        room.controls().ThrottleRelease();
        room.controls().SteerRelease();
        EXPECT_EQ(room.controls().motorInput, c.motor);
        EXPECT_NEAR(room.controls().steerInput, c.steer, 1e-5f);
    }
}

TEST(InputSystem, EachSteerCallIsOneStepOfTheWayToFullLock) {
    struct Case {
        const char* name;
        std::vector<bool> calls;
        float steer;
    };
    // Each call covers 34/60 of the distance to +1 or -1. From 0 it reaches 0.566667, then
    // 0.566667 + 0.433333 x 0.566667 = 0.812222. Turning left from there covers 0.566667 of
    // 1.812222, which ends at -0.214704.
    const Case cases[] = {
        {"one step right", {true}, 0.566667f},
        {"two steps right", {true, true}, 0.812222f},
        {"then one left", {true, true, false}, -0.214704f},
        {"one step left", {false}, -0.566667f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlRoom room;
        room.controls().controllType = InputType::Mobile;
        room.frame();
        // No frame runs between the calls, so they share one frame time and nothing recentres the
        // steering.
        for (bool right : c.calls) room.controls().Steer(right);
        EXPECT_NEAR(room.controls().steerInput, c.steer, 1e-5f);
    }

    ControlRoom slow;
    slow.frame(0.1f); // 3.4 of the way: the step stops at the target
    slow.controls().Steer(true);
    EXPECT_FLOAT_EQ(slow.controls().steerInput, 1);
}

TEST(InputSystem, ArrowButtonStepsWhilePressedAndLettingGoCentres) {
    ControlRoom room;
    room.controls().controllType = InputType::Mobile;
    room.frame();
    const Vec2 right = room.centreOf("Canvas/Mobile/Arrows/Right");
    room.touch(TouchPhase::Began, right);
    EXPECT_NEAR(room.truck().steerInput, kStep, 1e-5f);
    // The button's drag event calls Steer() as the press did, so this makes the second step. Five
    // pixels from the centre is still inside the 120-pixel button.
    room.touch(TouchPhase::Moved, right + Vec2(5, 0));
    EXPECT_NEAR(room.truck().steerInput, 0.812222f, 1e-5f);
    room.touch(TouchPhase::Ended, right + Vec2(5, 0));
    EXPECT_EQ(room.truck().steerInput, 0);
}

// ---------------------------------------------------------------- the steering wheel widget

// The wheel turned in the steering-wheel scheme by one finger, points given from its centre.
class WheelRoom : public ControlRoom {
public:
    // The preference must come before the frame, which applies it and works out the wheel's
    // centre. The centre can be read only afterwards.
    WheelRoom() {
        world().prefs().setInt(game::saved_state::kControll, 1);
        controls().controllType = InputType::Mobile;
        frame();
        centre_ = wheel().centerPoint;
    }
    void grab(Vec2 from) { touch(TouchPhase::Began, centre_ + from); }
    void drag(Vec2 to) { touch(TouchPhase::Moved, centre_ + to); }
    void letGo(Vec2 at) { touch(TouchPhase::Ended, centre_ + at); }

private:
    // Screen position of the wheel's centre, added to the points given to grab(), drag() and
    // letGo().
    Vec2 centre_{0, 0};
};

TEST(SteeringWheel, CentreComesFromTheGraphicsRectangle) {
    WheelRoom room;
    // The scene anchors the wheel to the canvas corner with its pivot in the middle, so its
    // anchored position is also its centre.
    EXPECT_EQ(room.wheel().centerPoint, Vec2(640, 360));
}

TEST(SteeringWheel, DragsTurnByTheSideOfTheCentreWithADeadZoneAndALock) {
    struct Case {
        const char* name;
        std::vector<Vec2> path; // grab at the first point, drag through the rest
        float angle;
    };
    // The numbers follow from the pointer's unsigned angle from straight up: its change counts as
    // positive right of the centre and negative left of it. In the dead-zone row (12, -12) lies 17
    // pixels out at 135 degrees; nothing turns, but the next point at 90 is measured from there
    // and gives -45. The last row adds 90, 84.3 and 84.3, about 258.6, and is held at 200.
    const Case cases[] = {
        {"right half, clockwise", {{0, 100}, {70.71f, 70.71f}, {100, 0}}, 90},
        {"left half, anticlockwise", {{0, 100}, {-70.71f, 70.71f}, {-100, 0}}, -90},
        {"left half, clockwise", {{-100, 0}, {-70.71f, 70.71f}}, 45},
        {"within 20 pixels nothing turns", {{0, 15}, {12, -12}}, 0},
        {"the dead zone still moves the reference", {{0, 15}, {12, -12}, {100, 0}}, -45},
        {"held at the lock", {{0, 100}, {100, 0}, {10, -100}, {-100, 0}}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WheelRoom room;
        room.grab(c.path.front());
        for (size_t i = 1; i < c.path.size(); ++i) room.drag(c.path[i]);
        EXPECT_TRUE(room.wheel().wheelBeingHeld);
        EXPECT_NEAR(room.wheel().GetAngle(), c.angle, 0.01f);
        // Full lock at 200 degrees is a steering input of 1, so 90 degrees gives 0.45. The drag's
        // own frame already carries it to the truck.
        EXPECT_NEAR(room.truck().steerInput, c.angle / 200, 1e-4f) << "the wheel steers the truck";
    }
}

TEST(SteeringWheel, ReleasedWheelReturnsAtItsSpeedWithoutOvershoot) {
    WheelRoom room;
    // 100 pixels from the centre at 30 degrees right of straight up: 100 sin 30 and 100 cos 30.
    const Vec2 at30{50, 86.6025f};
    room.grab({0, 100});
    room.drag(at30);
    ASSERT_NEAR(room.wheel().wheelAngle, 30, 0.01f);
    const Transform& picture = room.object("Canvas/Mobile/WheelPanel/Wheel").transform();
    // The picture turns by -30 degrees, which Euler angles report as 330.
    EXPECT_NEAR(picture.localEulerAngles().z, 330, 0.01f) << "turned right shows clockwise";

    room.letGo(at30); // the first of the 9 frames of 0.15 s
    EXPECT_FALSE(room.wheel().wheelBeingHeld);
    // The wheel returns at 200 degrees per second, or 3.33 per frame, so 30 degrees take 9 frames.
    // Letting go ran the first of them, and the loop runs frames 2 to 8.
    for (int frame = 2; frame <= 8; ++frame) {
        room.frame();
        EXPECT_GT(room.wheel().wheelAngle, 0) << "frame " << frame;
    }
    // After 8 frames 26.67 of the 30 degrees are gone, which leaves exactly one frame's worth.
    EXPECT_NEAR(room.wheel().wheelAngle, 200.0f / 60, 1e-3f);
    room.frame();
    EXPECT_NEAR(room.wheel().wheelAngle, 0, 1e-3f) << "home after 0.15 s";
    // A return that stepped past 0 would show as a negative angle or swing about the middle in
    // these extra frames.
    for (int frame = 0; frame < 10; ++frame) {
        room.frame();
        EXPECT_GE(room.wheel().wheelAngle, 0) << "never past the middle";
    }
    EXPECT_NEAR(room.truck().steerInput, 0, 1e-5f);
}

// ---------------------------------------------------------------- cameras and flares

float towards(const Transform& flare, Vec3 target) {
    // The cosine of the angle between the flare's forward axis and the target: 1 means it faces it
    // exactly. The target must not coincide with the flare, since a zero vector has no direction.
    return glm::dot(flare.forward(), glm::normalize(target - flare.position()));
}

TEST(CameraSwitch, CKeyCyclesTheCamerasAndFlaresFaceTheActiveOne) {
    ControlRoom room;
    room.frames(3);
    game::CameraSwitch& cameras = *room.object("Controls").getComponent<game::CameraSwitch>();
    GameObject& main = room.object("Main Camera");
    GameObject& chase = room.object("Chase");
    const Transform& flare = room.object("Flare").transform();
    const Transform& hidden = room.object("HiddenFlare").transform();
    ASSERT_EQ(cameras.cameras.size(), 2u);
    // The scene data lists Chase in both places, so finding the main camera here shows that
    // element 0 was replaced at start.
    EXPECT_EQ(cameras.cameras[0], &main) << "element 0 is the main camera";
    EXPECT_EQ(cameras.flares.size(), 2u);
    EXPECT_NEAR(towards(flare, main.transform().position()), 1, 1e-4f);
    // This flare lies behind the main camera at z = -50, so it still has the forward axis it was
    // loaded with.
    EXPECT_NEAR(glm::dot(hidden.forward(), Vec3(0, 0, 1)), 1, 1e-6f) << "never seen: not turned";

    struct Step {
        int current;
        GameObject* active;
        GameObject* inactive;
    };
    // The first press moves to camera 1 and the second wraps round to 0.
    for (const Step& s : {Step{1, &chase, &main}, Step{0, &main, &chase}}) {
        room.input().injectKey(Key::C, true);
        room.frame();
        room.input().injectKey(Key::C, false);
        // The frame with the key up readies the next press and lets the flare turn to the camera
        // that has just become active.
        room.frame();
        EXPECT_EQ(cameras.currentCamera, s.current);
        EXPECT_TRUE(s.active->activeSelf());
        EXPECT_FALSE(s.inactive->activeSelf());
        EXPECT_NEAR(towards(flare, s.active->transform().position()), 1, 1e-4f);
    }

    // Once seen, a flare keeps facing the camera even when it is out of sight.
    main.transform().setPosition({10, 0, 0});
    // Turned by 180 degrees at z = 0, the camera looks along -z and has the flare at z = 10 behind
    // it.
    main.transform().setEulerAngles({0, 180, 0});
    room.frames(2);
    EXPECT_FALSE(room.object("Flare").getComponent<MeshRenderer>()->isVisible());
    EXPECT_NEAR(towards(flare, {10, 0, 0}), 1, 1e-4f);
}

TEST(CameraSwitch, SelectingACameraOutsideTheListKeepsTheActiveOne) {
    ControlRoom room;
    room.frame();
    game::CameraSwitch& cameras = *room.object("Controls").getComponent<game::CameraSwitch>();
    // The list holds two cameras, so 2 is the first index outside it. The index has to be checked
    // before the current camera is switched off, or the scene would be left with none.
    EXPECT_THROW(cameras.SelectCamera(2), std::out_of_range);
    EXPECT_TRUE(room.object("Main Camera").activeSelf());
}

// ---------------------------------------------------------------- horn, pause

TEST(VehicleHorn, KeysSoundTheHornAndTheAirBrake) {
    struct Case {
        const char* name;
        Key key;
        bool hornWhileHeld;
    };
    // Letting go of either key plays the air brake, but only H sounds the horn while held. The
    // Space row shows that the air brake does not depend on the horn having sounded first.
    for (const Case& c : {Case{"space, horn never used", Key::Space, false}, Case{"horn", Key::H, true}}) {
        SCOPED_TRACE(c.name);
        ControlRoom room;
        room.frame();
        auto& horn = *room.object("Controls").getComponent<game::VehicleHorn>();
        auto& source = *room.object("Controls").getComponent<AudioSource>();
        room.input().injectKey(c.key, true);
        room.frames(3);
        EXPECT_EQ(source.isPlaying(), c.hornWhileHeld);
        // One source plays both clips, so its clip tells which of the two sounds is on.
        if (c.hornWhileHeld) EXPECT_EQ(source.clip, horn.horn);
        room.input().injectKey(c.key, false);
        room.frame();
        EXPECT_EQ(source.clip, horn.airBrake);
        EXPECT_TRUE(source.isPlaying());
    }
}

TEST(VehicleHorn, APlayingHornIsNotRestarted) {
    ControlRoom room;
    room.frame();
    auto& horn = *room.object("Controls").getComponent<game::VehicleHorn>();
    auto& source = *room.object("Controls").getComponent<AudioSource>();
    ASSERT_TRUE(horn.horn);
    const float length = horn.horn->length();
    horn.HornOn();
    // Runs to a tenth of a second before the end of the clip; the cast rounds down, which leaves
    // at most one frame more.
    room.frames(static_cast<int>((length - 0.1f) * 60));
    ASSERT_TRUE(source.isPlaying());
    horn.HornOn();
    // Twelve frames are 0.2 s, longer than what was left of the first sounding. A restarted horn
    // would still be playing here.
    room.frames(12);
    EXPECT_FALSE(source.isPlaying()) << "it ended when the first sounding did";
    horn.HornOn();
    EXPECT_TRUE(source.isPlaying()) << "a finished horn sounds again";
}

TEST(InputSystem, EscapeOpensThePausePanelAndClosesItAgain) {
    ControlRoom room;
    room.frame();
    room.input().injectKey(Key::Escape, true);
    room.frame();
    EXPECT_TRUE(room.object("PauseMenu").activeSelf());
    // Time stands still, yet frames go on and keys are still read, which is what lets the next
    // press close the panel.
    EXPECT_EQ(room.world().time().timeScale(), 0);
    room.frame(); // held: nothing more
    EXPECT_TRUE(room.object("PauseMenu").activeSelf());
    room.input().injectKey(Key::Escape, false);
    room.frame();
    room.input().injectKey(Key::Escape, true);
    room.frame();
    EXPECT_FALSE(room.object("PauseMenu").activeSelf());
    EXPECT_EQ(room.world().time().timeScale(), 1);
}

// ---------------------------------------------------------------- the menu's choice

TEST(ControllSelection, ButtonsStoreTheSchemeAndHideThePanel) {
    // A small scene of its own with nothing but the menu and its buttons. Wheel and Tilt each run
    // one action; Arrows runs two, storing the scheme and then hiding the panel. The input system
    // is absent, so only world(), object() and the touch helpers are of use here.
    ControlRoom room(R"({"objects": [
      {"name": "Menu", "components": [{"type": "ControllSelection"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Panel"},
        {"name": "Wheel", "components": [
          {"type": "UiRect", "fields": {"anchoredPosition": [-200, 0]}}, {"type": "Image"},
          {"type": "Button", "fields": {"onClick": [{"target": "Menu", "op": "SelectControl", "arg": 1}]}}]},
        {"name": "Tilt", "components": [
          {"type": "UiRect", "fields": {"anchoredPosition": [0, 0]}}, {"type": "Image"},
          {"type": "Button", "fields": {"onClick": [{"target": "Menu", "op": "SelectControl", "arg": 2}]}}]},
        {"name": "Arrows", "components": [
          {"type": "UiRect", "fields": {"anchoredPosition": [200, 0]}}, {"type": "Image"},
          {"type": "Button", "fields": {"onClick": [{"target": "Menu", "op": "SelectControl", "arg": 0},
                                                      {"target": "Menu", "op": "SetFalse", "arg": "Canvas/Panel"}]}}]}]}
    ]})");
    room.frame();
    struct Tap {
        const char* button;
        int stored;
    };
    // Arrows comes last on purpose of the check: its 0 has to replace a stored 2, so it cannot be
    // mistaken for a preference that was never written.
    for (const Tap& t : {Tap{"Canvas/Wheel", 1}, Tap{"Canvas/Tilt", 2}, Tap{"Canvas/Arrows", 0}}) {
        const Vec2 at = room.centreOf(t.button);
        room.touch(TouchPhase::Began, at);
        room.touch(TouchPhase::Ended, at);
        EXPECT_EQ(room.world().prefs().getInt(game::saved_state::kControll), t.stored) << t.button;
    }
    EXPECT_FALSE(room.object("Canvas/Panel").activeSelf());
}

} // namespace
