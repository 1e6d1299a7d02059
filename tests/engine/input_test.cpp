/*
 * Feeds input events to the input system, runs world frames and checks what a game would read in
 * each of them. Injected keys, buttons, touches and axes wait until the next frame, so the tests
 * follow the pattern inject, frame, expect. The fixture keeps one World and its Input for the
 * length of a test, and state such as a held key carries over from frame to frame. The last test
 * builds its own world and sends events through SDL's queue instead.
 */
#include "engine/EngineSetup.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/InputSetup.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

class InputTest : public ::testing::Test {
protected:
    InputTest() {
        installInput(world, EngineConfig{});
        // The pointer belongs to the world's system, so it is good only as long as the world is.
        // The first test checks that it is not null.
        input = world.system<Input>();
    }
    void frame(float dt = 1.0f / 60.0f) { world.frame(dt); }

    World world;
    Input* input = nullptr;
};

// The down and up flags last one frame each, while getKey stays true from the press to the
// release. The release frame therefore has getKeyUp true and getKey already false.
TEST_F(InputTest, KeyIsPressedHeldAndReleasedOverThreeFrames) {
    ASSERT_NE(input, nullptr);
    input->injectKey(Key::A, true);
    frame();
    EXPECT_TRUE(input->getKeyDown(Key::A));
    EXPECT_TRUE(input->getKey(Key::A));
    EXPECT_FALSE(input->getKeyUp(Key::A));
    EXPECT_FALSE(input->getKey(Key::B));

    frame();
    EXPECT_FALSE(input->getKeyDown(Key::A));
    EXPECT_TRUE(input->getKey(Key::A));

    input->injectKey(Key::A, false);
    frame();
    EXPECT_TRUE(input->getKeyUp(Key::A));
    EXPECT_FALSE(input->getKey(Key::A));
    EXPECT_FALSE(input->getKeyDown(Key::A));

    frame();
    EXPECT_FALSE(input->getKeyUp(Key::A));
}

// Both edges are reported in the same frame, while getKey shows only the final state. Code that
// polls getKey alone would miss such a tap.
TEST_F(InputTest, TapBetweenTwoFramesIsSeenAsDownAndUp) {
    input->injectKey(Key::Space, true);
    input->injectKey(Key::Space, false);
    frame();
    EXPECT_TRUE(input->getKeyDown(Key::Space));
    EXPECT_TRUE(input->getKeyUp(Key::Space));
    EXPECT_FALSE(input->getKey(Key::Space));
}

TEST_F(InputTest, KeyNamesRoundTrip) {
    for (Key key : {Key::A, Key::Z, Key::Alpha0, Key::Alpha9, Key::Space, Key::LeftShift, Key::UpArrow, Key::F12})
        EXPECT_EQ(keyFromName(keyName(key)), key) << keyName(key);
    EXPECT_EQ(keyFromName("Escape"), Key::Escape);
    // An unknown name gives Key::None and does not throw.
    EXPECT_EQ(keyFromName("no such key"), Key::None);
}

TEST_F(InputTest, MouseActsAsOneTouch) {
    input->injectMouseMove({100, 200});
    frame();
    // A moving mouse is no touch until button 0 goes down.
    EXPECT_EQ(input->touchCount(), 0);

    input->injectMouseButton(0, true);
    frame();
    ASSERT_EQ(input->touchCount(), 1);
    EXPECT_EQ(input->getTouch(0).fingerId, 0);
    EXPECT_EQ(input->getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input->getTouch(0).position, Vec2(100, 200));
    EXPECT_TRUE(input->getMouseButtonDown(0));

    input->injectMouseMove({130, 190});
    frame();
    ASSERT_EQ(input->touchCount(), 1);
    EXPECT_EQ(input->getTouch(0).phase, TouchPhase::Moved);
    // The delta is measured from the position in the frame before: (130 - 100, 190 - 200) = (30,
    // -10). The mouse axes report a tenth of it, 3 and -1.
    EXPECT_EQ(input->getTouch(0).deltaPosition, Vec2(30, -10));
    EXPECT_FLOAT_EQ(input->getAxis("Mouse X"), 3.0f);
    EXPECT_FLOAT_EQ(input->getAxis("Mouse Y"), -1.0f);

    frame();
    EXPECT_EQ(input->getTouch(0).phase, TouchPhase::Stationary);

    input->injectMouseButton(0, false);
    frame();
    // A finished touch stays in the list for one frame so that its Ended phase can be read. After
    // the next frame the list is empty, and index 0 throws.
    ASSERT_EQ(input->touchCount(), 1);
    EXPECT_EQ(input->getTouch(0).phase, TouchPhase::Ended);
    EXPECT_TRUE(input->getMouseButtonUp(0));

    frame();
    EXPECT_EQ(input->touchCount(), 0);
    EXPECT_THROW(input->getTouch(0), std::out_of_range);
}

// A touch has one phase per frame, so a click that fits between two frames is spread over two:
// Began first, Ended a frame later. A key tap differs, as its down and up flags can both be true
// at once.
TEST_F(InputTest, ClickBetweenTwoFramesBeginsThenEnds) {
    input->injectMouseMove({10, 10});
    input->injectMouseButton(0, true);
    input->injectMouseButton(0, false);
    frame();
    ASSERT_EQ(input->touchCount(), 1);
    EXPECT_EQ(input->getTouch(0).phase, TouchPhase::Began);
    frame();
    ASSERT_EQ(input->touchCount(), 1);
    EXPECT_EQ(input->getTouch(0).phase, TouchPhase::Ended);
    frame();
    EXPECT_EQ(input->touchCount(), 0);
}

TEST_F(InputTest, FingersAreTrackedApartAndHideTheMouse) {
    input->injectMouseMove({5, 5});
    input->injectMouseButton(0, true);
    input->injectTouch(0, TouchPhase::Began, {100, 100});
    input->injectTouch(1, TouchPhase::Began, {500, 300});
    frame();
    ASSERT_EQ(input->touchCount(), 2); // the held mouse is no extra touch while fingers are down
    EXPECT_EQ(input->getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input->getTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(input->getTouch(1).position, Vec2(500, 300));

    input->injectTouch(1, TouchPhase::Moved, {520, 280});
    frame();
    EXPECT_EQ(input->getTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(input->getTouch(1).phase, TouchPhase::Moved);
    // Finger 1 moved from (500, 300) to (520, 280). Finger 0 sent nothing in this frame and so
    // reads as Stationary.
    EXPECT_EQ(input->getTouch(1).deltaPosition, Vec2(20, -20));

    input->injectTouch(0, TouchPhase::Ended, {100, 100});
    input->injectTouch(1, TouchPhase::Canceled, {520, 280});
    frame();
    // Ended and Canceled fingers are both still listed for this frame, and they keep the mouse
    // hidden until the next one.
    ASSERT_EQ(input->touchCount(), 2);
    EXPECT_EQ(input->getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input->getTouch(1).phase, TouchPhase::Canceled);

    frame();
    // With the fingers gone, the still-held mouse begins as the touch again.
    ASSERT_EQ(input->touchCount(), 1);
    EXPECT_EQ(input->getTouch(0).phase, TouchPhase::Began);
    // The mouse kept its own position while the fingers hid it, so it begins at (5, 5) and not
    // where a finger was lifted.
    EXPECT_EQ(input->getTouch(0).position, Vec2(5, 5));
}

TEST_F(InputTest, KeyboardAxisRisesFallsAndSnapsOnReversal) {
    // 0.1 s frames: sensitivity 3 moves 0.3 per frame, gravity 3 falls 0.3 per frame.
    input->injectKey(Key::D, true);
    // The fourth frame would reach 0.9 + 0.3 = 1.2 and is held at 1. The raw axis skips the ramp
    // and reads 1 from the first frame.
    const float rising[] = {0.3f, 0.6f, 0.9f, 1.0f, 1.0f};
    for (float expected : rising) {
        frame(0.1f);
        EXPECT_NEAR(input->getAxis("Horizontal"), expected, 1e-5f);
        EXPECT_FLOAT_EQ(input->getAxisRaw("Horizontal"), 1.0f);
    }

    input->injectKey(Key::D, false);
    input->injectKey(Key::LeftArrow, true);
    frame(0.1f);
    // Without the snap to zero, the axis would fall from 1 to 0.7 here and still point the old way
    // for several frames.
    EXPECT_NEAR(input->getAxis("Horizontal"), -0.3f, 1e-5f); // through 0 at once, then on
    EXPECT_FLOAT_EQ(input->getAxisRaw("Horizontal"), -1.0f);

    input->injectKey(Key::LeftArrow, false);
    frame(0.1f);
    // With no key held, gravity brings -0.3 back up by 0.3 and the axis comes to rest at 0.
    EXPECT_NEAR(input->getAxis("Horizontal"), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(input->getAxisRaw("Horizontal"), 0.0f);

    input->injectKey(Key::W, true);
    input->injectKey(Key::S, true); // both: no direction
    frame(0.1f);
    EXPECT_FLOAT_EQ(input->getAxis("Vertical"), 0.0f);
}

TEST_F(InputTest, InjectedAxisOverridesUntilCleared) {
    input->injectAxis("Vertical", 0.5f);
    EXPECT_FLOAT_EQ(input->getAxis("Vertical"), 0.0f); // visible from the next frame on
    frame();
    EXPECT_FLOAT_EQ(input->getAxis("Vertical"), 0.5f);
    // The raw axis returns the injected 0.5 as it is, although keys give it only -1, 0 or 1.
    EXPECT_FLOAT_EQ(input->getAxisRaw("Vertical"), 0.5f);
    input->clearInjectedAxis("Vertical");
    frame();
    EXPECT_FLOAT_EQ(input->getAxis("Vertical"), 0.0f);
}

TEST_F(InputTest, UnknownAxisReadsZeroAndLogsOnce) {
    LogCapture log;
    EXPECT_FLOAT_EQ(input->getAxis("Throttle"), 0.0f);
    EXPECT_FLOAT_EQ(input->getAxis("Throttle"), 0.0f);
    // Two reads leave one line, so code that polls a misspelled axis in each frame does not fill
    // the log.
    EXPECT_EQ(log.count("Throttle"), 1u);
}

TEST_F(InputTest, ScrollWheelLastsOneFrame) {
    input->injectScroll(2);
    frame();
    // A scroll of 2 reads as 0.2, a tenth per step, and falls back to 0 in the next frame without
    // any ramp.
    EXPECT_FLOAT_EQ(input->getAxis("Mouse ScrollWheel"), 0.2f);
    frame();
    EXPECT_FLOAT_EQ(input->getAxis("Mouse ScrollWheel"), 0.0f);
}

TEST_F(InputTest, AccelerationIsEmulatedByTiltAndCanBeInjected) {
    frame();
    EXPECT_EQ(input->acceleration(), Vec3(0, 0, -1)); // lying flat, face up
    EXPECT_FALSE(input->hasAccelerometer());

    input->injectAxis("Horizontal", 1);
    frame();
    // A full "Horizontal" tilts the emulated device by emulatedTiltDegrees. The sideways part is
    // the sine of that angle, and the vector keeps length 1 because gravity is turned, not added
    // to.
    EXPECT_NEAR(input->acceleration().x, std::sin(glm::radians(Input::emulatedTiltDegrees)), 1e-5f);
    EXPECT_NEAR(glm::length(input->acceleration()), 1.0f, 1e-5f);

    input->injectAcceleration({0.25f, -0.9f, -0.1f});
    frame();
    EXPECT_EQ(input->acceleration(), Vec3(0.25f, -0.9f, -0.1f));
    input->clearInjectedAcceleration();
    frame();
    // The injected axis was not cleared, so the tilt returns once the injected acceleration is
    // gone. The bound of 0.5 is the sine of 30 degrees, so a smaller emulated angle would fail
    // here.
    EXPECT_GT(input->acceleration().x, 0.5f); // back to the tilt of "Horizontal"
}

} // namespace

namespace {

// Real SDL events, pushed into SDL's own queue, take the same path as injected ones.
TEST(InputDevices, SdlEventsBecomeKeysAndQuit) {
    World world;
    auto& input = world.addSystem(std::make_unique<Input>(true));
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_R;
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on error. The event waits in the queue until the world's frame reads it.
    ASSERT_EQ(SDL_PushEvent(&key), 1) << SDL_GetError();
    world.frame(1.0f / 60.0f);
    EXPECT_TRUE(input.getKeyDown(Key::R));

    key.key.repeat = 1; // auto-repeat is no new press
    SDL_PushEvent(&key);
    world.frame(1.0f / 60.0f);
    EXPECT_FALSE(input.getKeyDown(Key::R));
    EXPECT_TRUE(input.getKey(Key::R));

    key.type = SDL_KEYUP;
    // The same struct is reused for the release, so the repeat mark from the event before has to
    // be taken off.
    key.key.repeat = 0;
    SDL_PushEvent(&key);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    world.frame(1.0f / 60.0f);
    EXPECT_TRUE(input.getKeyUp(Key::R));
    // The release and the quit arrive in one frame, and both must be seen: a quit does not cut off
    // the events queued before it.
    EXPECT_TRUE(world.quitRequested());
}

} // namespace
