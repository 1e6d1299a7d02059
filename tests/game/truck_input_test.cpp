// The four-wheeled truck's driver input (TruckInput) on the shipped template, in a scene with two
// cameras and their cycler, with a pause panel on the control object, driven by the real keyboard.
#include "trailer_truck_yard.h"

#include "engine/core/Log.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/ui/UiSystem.h"
#include "game/route/Pause.h"
#include "game/vehicle/CameraSwitch.h"
#include "game/vehicle/VehicleHorn.h"

#include <gtest/gtest.h>

using namespace trailer_truck_test;

namespace {

// Chase starts inactive, so its turning active proves that a switch took place. The cycler lists
// Chase twice, yet the tests below see its index go to 1 and back to 0. PauseMenu starts hidden so
// that the first Escape has something to show.
const char* kCameras = R"([
  {"name": "Main Camera", "components": [{"type": "Camera"}]},
  {"name": "Chase", "active": false, "components": [{"type": "Camera"}]},
  {"name": "Cameras", "components": [{"type": "CameraSwitch", "fields": {"cameras": ["Chase", "Chase"]}}]},
  {"name": "PauseMenu", "active": false}
])";

// Pass a settle of 0 to watch the driver's very first frame; the default lets the truck come to
// rest and the driver find its partners before the test acts.
TrailerTruckYard::Options inAPlayScene(float settle = 1.5f) {
    TrailerTruckYard::Options options;
    options.sceneObjects = kCameras;
    options.settle = settle;
    // The hook looks the panel up by name, so it relies on the scene objects being in place when
    // it is called. A test that sets its own prepare replaces this one and gets no Pause.
    options.prepare = [](TrailerTruckYard& yard) {
        yard.controls().addComponent<game::Pause>().PauseMenu = &yard.object("PauseMenu");
    };
    return options;
}

// The brake lamps show in two places, the light's intensity and the glow of the lamp material, and
// the two carry different values when lit: 1 and 0.1.
struct Lamps {
    float light, material;
};
// Reads the first back light only. The fallback of -1 keeps a material without the property from
// passing for a dark lamp, which reads 0.
Lamps lampsOf(game::TruckController& truck) {
    return {truck.backLights[0]->intensity, truck.backLightMaterial->getFloat("_Intensity", -1)};
}

// The keys go down before the first frame runs, so the zeros after it come from the driver holding
// input back and not from a lack of input. The same keys, still held, must reach the truck one
// frame later.
TEST(TruckInput, ForwardsNothingInItsFirstFrameThenFindsItsPartners) {
    TrailerTruckYard yard(inAPlayScene(0));
    game::TruckInput& driver = yard.driver();
    yard.key(Key::W, true);
    yard.key(Key::D, true);
    yard.run(TrailerTruckYard::kFrame);
    EXPECT_EQ(yard.controller().steerInput, 0) << "nothing reaches the truck in the first frame";
    EXPECT_EQ(yard.controller().motorInput, 0);
    EXPECT_TRUE(driver.started) << "the partners are found at its end";
    EXPECT_EQ(driver.truckController.get(), &yard.controller());
    EXPECT_EQ(driver.camSwitch.get(), yard.object("Cameras").getComponent<game::CameraSwitch>());

    yard.run(TrailerTruckYard::kFrame);
    EXPECT_GT(yard.controller().steerInput, 0);
    EXPECT_GT(yard.controller().motorInput, 0);
    EXPECT_EQ(driver.SteerInput, yard.controller().steerInput);
}

// Each case breaks the search for the player's truck in another way and expects its own log
// message, with the driver never started and no throttle passed on although W is held.
TEST(TruckInput, WithoutAPlayerTruckItStaysIdleForTheScene) {
    struct Case {
        const char* what;
        void (*retag)(TrailerTruckYard&);
        const char* logged;
    };
    const Case cases[] = {
        {"no object tagged Player", [](TrailerTruckYard& y) { y.truck().tag = "Untagged"; }, "no object tagged \"Player\""},
        {"a Player without a TruckController",
         [](TrailerTruckYard& y) {
             // The tag moves to the control object, so the search by tag succeeds and the failure
             // comes at the next step, the missing controller.
             y.truck().tag = "Untagged";
             y.controls().tag = "Player";
         },
         "carries no TruckController"},
    };
    for (const Case& k : cases) {
        TrailerTruckYard::Options options = inAPlayScene(0);
        // The retagging has to happen in prepare, before the driver looks for its partners; once
        // started it would already hold the truck.
        options.prepare = k.retag;
        // The capture is created before the yard so that messages logged while the scene is being
        // built are caught as well.
        engine::LogCapture log;
        TrailerTruckYard yard(options);
        yard.key(Key::W, true);
        yard.run(0.5f);
        EXPECT_FALSE(yard.driver().started) << k.what;
        EXPECT_EQ(yard.controller().motorInput, 0) << k.what;
        EXPECT_TRUE(log.contains(k.logged)) << k.what;
    }
}

// Space held brakes every frame: the button's throttle goes to -1 and the lamps light, but the
// keyboard's Vertical replaces that throttle in the truck, and the held brake stops the wheels.
TEST(TruckInput, SpaceHeldLightsTheBrakeLampsAndBrakesTheRearWheels) {
    TrailerTruckYard yard(inAPlayScene());
    game::TruckController& truck = yard.controller();
    game::TruckInput& driver = yard.driver();
    yard.key(Key::W, true);
    // W stays down from here to the end of the test, so the throttle and the brake compete as soon
    // as Space is pressed.
    yard.run(3);
    const float rolling = yard.forwardSpeed();
    ASSERT_GT(rolling, 3);
    EXPECT_EQ(lampsOf(truck).light, 0);

    yard.key(Key::Space, true);
    // Three frames in a row show that the brake is applied afresh while Space is held, not just in
    // the frame of the press.
    for (int frame = 0; frame < 3; ++frame) {
        yard.run(TrailerTruckYard::kFrame);
        EXPECT_EQ(driver.ThrottleInput, -1) << frame;
        EXPECT_EQ(lampsOf(truck).light, 1) << frame;
        EXPECT_EQ(truck.backLights[1]->intensity, 1) << frame;
        EXPECT_FLOAT_EQ(lampsOf(truck).material, 0.1f) << frame;
        EXPECT_GT(truck.motorInput, 0.9f) << frame << ": the keyboard's throttle, not the button's";
    }
    yard.run(0.5f);
    // Wheels 2 and 3 are the rear pair. Their motor torque must be 0 even though the truck still
    // receives nearly full throttle from W.
    for (int i : {2, 3}) {
        EXPECT_EQ(yard.wheel(i).brakeTorque, truck.brakePower) << i;
        EXPECT_EQ(yard.wheel(i).motorTorque, 0) << i;
    }
    EXPECT_LT(yard.forwardSpeed(), rolling - 1) << "it slows";

    yard.key(Key::Space, false);
    yard.run(TrailerTruckYard::kFrame);
    // ThrottleInput is the button's value alone, so it returns to 0 here while W is still down.
    EXPECT_EQ(driver.ThrottleInput, 0);
    EXPECT_EQ(lampsOf(truck).light, 0) << "dark in the frame of release";
    EXPECT_EQ(lampsOf(truck).material, 0);
    // The wheels get one frame more than the lamps: the lamps must be dark in the frame of
    // release, the brake torque gone by the end of the next.
    yard.run(TrailerTruckYard::kFrame);
    EXPECT_EQ(yard.wheel(2).brakeTorque, 0);
}

TEST(TruckInput, KeysCycleTheCamerasSoundTheHornAndPause) {
    TrailerTruckYard yard(inAPlayScene());
    // Leaves the key down after its frame, so whatever runs before the matching release sees a
    // held key.
    auto press = [&](Key k) {
        yard.key(k, true);
        yard.run(TrailerTruckYard::kFrame);
    };
    auto release = [&](Key k) {
        yard.key(k, false);
        yard.run(TrailerTruckYard::kFrame);
    };
    game::CameraSwitch& cameras = *yard.object("Cameras").getComponent<game::CameraSwitch>();
    press(Key::C);
    EXPECT_EQ(cameras.currentCamera, 1);
    EXPECT_TRUE(yard.object("Chase").activeSelf());
    EXPECT_FALSE(yard.object("Main Camera").activeSelf());
    // C is still held during this time; if the driver acted on the held key and not on the press,
    // the index would have moved on.
    yard.run(0.2f);
    EXPECT_EQ(cameras.currentCamera, 1) << "once per press";
    // Without the release the next press would not count as a new one.
    release(Key::C);
    press(Key::C);
    EXPECT_EQ(cameras.currentCamera, 0);

    game::VehicleHorn& horn = *yard.controls().getComponent<game::VehicleHorn>();
    press(Key::H);
    EXPECT_TRUE(horn.hornSource->isPlaying());
    EXPECT_EQ(horn.hornSource->clip, horn.horn);
    release(Key::H);
    // Letting go does not silence the horn's source: the same source goes on playing, with the air
    // brake clip in place of the horn.
    EXPECT_TRUE(horn.hornSource->isPlaying());
    EXPECT_EQ(horn.hornSource->clip, horn.airBrake);

    yard.controller().canControl = false; // the run is over: Escape still pauses
    press(Key::Escape);
    EXPECT_TRUE(yard.object("PauseMenu").activeSelf());
    EXPECT_EQ(yard.world().time().timeScale(), 0);
    // World time stands still at this point, so the release and the second Escape also show that
    // keys are read while the time scale is 0.
    release(Key::Escape);
    press(Key::Escape); // and again closes the panel
    EXPECT_FALSE(yard.object("PauseMenu").activeSelf());
    EXPECT_EQ(yard.world().time().timeScale(), 1);
}

// The play scene's own control object drives the truck, its brake and camera buttons bound to
// TruckInput by name; the template's keyboard driver stands aside.
const char* kButtons = R"([
  {"name": "Main Camera", "components": [{"type": "Camera"}]},
  {"name": "Chase", "active": false, "components": [{"type": "Camera"}]},
  {"name": "Cameras", "components": [{"type": "CameraSwitch", "fields": {"cameras": ["Chase", "Chase"]}}]},
  {"name": "Driver", "components": [{"type": "TruckInput"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Brake", "components": [
      {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                    "anchoredPosition": [1100, 40], "sizeDelta": [120, 160]}},
      {"type": "Image", "fields": {"sprite": "pedal"}},
      {"type": "EventTrigger", "fields": {
        "pointerDown": [{"target": "Driver#TruckInput", "op": "Brake"}],
        "pointerUp": [{"target": "Driver#TruckInput", "op": "Throttle_Brake_Ralease"}]}}]},
    {"name": "Camera", "components": [
      {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                    "anchoredPosition": [1100, 560], "sizeDelta": [120, 120]}},
      {"type": "Image", "fields": {"sprite": "arrow_up"}},
      {"type": "Button", "fields": {"onClick": [{"target": "Driver#TruckInput", "op": "ChangeCamera"}]}}]}]}
])";

TEST(TruckInput, OnScreenBrakeAndCameraButtons) {
    TrailerTruckYard::Options options;
    options.sceneObjects = kButtons;
    // Switches off the control object with the keyboard's TruckInput, leaving the one on Driver as
    // the only active driver.
    options.prepare = [](TrailerTruckYard& yard) { yard.controls().setActive(false); };
    TrailerTruckYard yard(options);
    game::TruckInput& driver = *yard.object("Driver").getComponent<game::TruckInput>();
    // The default settle time has to be long enough for this driver to find the truck; the button
    // calls below depend on it.
    ASSERT_TRUE(driver.started);
    // Puts one finger, always id 1, at the centre of the named button and runs a frame so that the
    // UI can pass the event on. Began and Ended must come in pairs for each button.
    auto touch = [&](engine::TouchPhase phase, const std::string& button) {
        yard.input().injectTouch(1, phase, yard.world().system<engine::UiSystem>()->screenCenter(yard.object(button)));
        yard.run(TrailerTruckYard::kFrame);
    };
    // The finger stays down after this call, so the brake values are read between pointerDown and
    // pointerUp.
    touch(engine::TouchPhase::Began, "Canvas/Brake");
    EXPECT_EQ(driver.ThrottleInput, -1);
    EXPECT_EQ(lampsOf(yard.controller()).light, 1);
    EXPECT_FLOAT_EQ(lampsOf(yard.controller()).material, 0.1f);
    touch(engine::TouchPhase::Ended, "Canvas/Brake");
    EXPECT_EQ(driver.ThrottleInput, 0);
    EXPECT_EQ(lampsOf(yard.controller()).light, 0);
    EXPECT_EQ(lampsOf(yard.controller()).material, 0);

    // The camera button is bound to onClick, which takes a full tap, so the index is read only
    // after the finger has lifted.
    touch(engine::TouchPhase::Began, "Canvas/Camera");
    touch(engine::TouchPhase::Ended, "Canvas/Camera");
    EXPECT_EQ(yard.object("Cameras").getComponent<game::CameraSwitch>()->currentCamera, 1);
    EXPECT_TRUE(yard.object("Chase").activeSelf());
}

} // namespace
