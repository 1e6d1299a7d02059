/*
 * Gives the input tests a complete world to poke at: scene data in JSON and a ControlRoom that
 * loads it, finds objects by path and steps time. The constructor builds the scene but runs no
 * frame, so a test can still change preferences and fields that are read at start. After that a
 * test injects input and calls frame(), or uses touch(), which does both. References handed out
 * belong to the room's world and must not outlive the room.
 */
#pragma once
// The cargo play scene's control object as scene data wires it: InputSystem with its horn,
// pause panel and camera cycler, the on-screen panels on a real canvas (steering wheel, arrow
// and pedal triggers, reverse button), two cameras, two lens flares and a truck. The truck's
// drive model is disabled: what matters here is what reaches its Move, not how it drives.
#include "engine/EngineSetup.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"
#include "game/GameSetup.h"
#include "game/vehicle/InputSystem.h"
#include "game/vehicle/SteeringWheel.h"
#include "game/vehicle/VehicleController2017.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace vehicle_input_test {

// References are written as an object path, with # and a component type where a component is
// meant, so renaming an object means changing the paths here and in the tests. The touch controls
// are anchored to the canvas corner, which makes their positions plain canvas coordinates: Gas at
// (1100, 40) with size 120 x 160 has its centre at (1160, 120). HiddenFlare sits behind the main
// camera, and Chase looks along -x at the other flare; the camera test depends on both.
inline const char* kControlScene = R"({"objects": [
  {"name": "Main Camera", "components": [{"type": "Camera"}]},
  {"name": "Chase", "active": false, "position": [20, 0, 10], "rotation": [0, 270, 0],
   "components": [{"type": "Camera"}]},
  {"name": "Flare", "tag": "Flare", "position": [0, 0, 10],
   "components": [{"type": "MeshRenderer", "fields": {"mesh": "cube"}}, {"type": "FlareLookAt"}]},
  {"name": "HiddenFlare", "tag": "Flare", "position": [0, 0, -50],
   "components": [{"type": "MeshRenderer", "fields": {"mesh": "cube"}}, {"type": "FlareLookAt"}]},
  {"name": "Truck", "components": [{"type": "VehicleController2017", "enabled": false}]},
  {"name": "PauseMenu", "active": false},
  {"name": "Controls", "components": [
    {"type": "AudioSource"},
    {"type": "VehicleHorn", "fields": {"hornSource": "Controls#AudioSource", "horn": "horn", "airBrake": "air_brake"}},
    {"type": "Pause", "fields": {"PauseMenu": "PauseMenu"}},
    {"type": "CameraSwitch", "fields": {"cameras": ["Chase", "Chase"]}},
    {"type": "InputSystem", "fields": {
      "reverseImage": "Canvas/Mobile/Reverse#Image",
      "reverseOffSprite": "arrow_up", "reverseOnSprite": "arrow_down",
      "steeringWheel": "Canvas/Mobile/WheelPanel/Wheel#game.SteeringWheel",
      "sWheel": "Canvas/Mobile/WheelPanel", "arrowKeys": "Canvas/Mobile/Arrows",
      "mobileControlls": "Canvas/Mobile"}}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Mobile", "children": [
      {"name": "WheelPanel", "children": [
        {"name": "Wheel", "components": [
          {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0.5, 0.5],
                                        "anchoredPosition": [640, 360], "sizeDelta": [300, 300]}},
          {"type": "Image", "fields": {"sprite": "wheel"}},
          {"type": "game.SteeringWheel", "fields": {"UI_Element": "Canvas/Mobile/WheelPanel/Wheel#Image"}}]}]},
      {"name": "Arrows", "children": [
        {"name": "Right", "components": [
          {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                        "anchoredPosition": [200, 40], "sizeDelta": [120, 120]}},
          {"type": "Image", "fields": {"sprite": "arrow_right"}},
          {"type": "EventTrigger", "fields": {
            "pointerDown": [{"target": "Controls#InputSystem", "op": "Steer", "arg": true}],
            "drag": [{"target": "Controls#InputSystem", "op": "Steer", "arg": true}],
            "pointerUp": [{"target": "Controls#InputSystem", "op": "SteerRelease"}]}}]}]},
      {"name": "Gas", "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                      "anchoredPosition": [1100, 40], "sizeDelta": [120, 160]}},
        {"type": "Image", "fields": {"sprite": "pedal"}},
        {"type": "EventTrigger", "fields": {
          "pointerDown": [{"target": "Controls#InputSystem", "op": "Throttle"}],
          "pointerUp": [{"target": "Controls#InputSystem", "op": "ThrottleRelease"}]}}]},
      {"name": "Reverse", "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                      "anchoredPosition": [950, 40], "sizeDelta": [100, 100]}},
        {"type": "Image", "fields": {"sprite": "arrow_up"}},
        {"type": "Button", "fields": {"onClick": [{"target": "Controls#InputSystem", "op": "ToggleReversing"}]}}]}]}]}
]})";

class ControlRoom {
public:
    // The tests' numbers assume this frame length, for example a steering step of 34/60 and a
    // wheel return of 3.33 degrees per frame.
    static constexpr float kFrame = 1.0f / 60;

    // Component types must be registered before the scene is loaded, because the loader creates
    // them by name. Any problem it reports becomes an exception with the first message, so a
    // misspelt field or path stops the test here instead of leaving a reference unset.
    explicit ControlRoom(const char* scene = kControlScene) {
        engine::registerEngineComponents(world_.registry());
        game::registerGameComponents(world_.registry());
        engine::installEngineSystems(world_, engine::EngineConfig{});
        auto report = engine::instantiateData(world_, nlohmann::json::parse(scene), "controls.json", nullptr, nullptr);
        if (!report.problems.empty()) throw std::runtime_error(report.problems.front());
    }

    engine::World& world() { return world_; }
    engine::Input& input() { return *world_.system<engine::Input>(); }
    // Compares full paths over the whole world, so inactive objects such as PauseMenu are found
    // too. A missing path throws with its name. If two objects share a path the later one is
    // returned, since the loop does not stop at a match.
    engine::GameObject& object(const std::string& path) {
        engine::GameObject* found = nullptr;
        for (const auto& o : world_.objects())
            if (o->path() == path) found = o.get();
        if (!found) throw std::runtime_error("no object " + path);
        return *found;
    }
    game::InputSystem& controls() { return *object("Controls").getComponent<game::InputSystem>(); }
    game::VehicleController2017& truck() { return *object("Truck").getComponent<game::VehicleController2017>(); }
    game::SteeringWheel& wheel() { return *object("Canvas/Mobile/WheelPanel/Wheel").getComponent<game::SteeringWheel>(); }
    // The point can be passed straight to touch(), so tests need not repeat the layout's numbers.
    engine::Vec2 centreOf(const std::string& path) { return world_.system<engine::UiSystem>()->screenCenter(object(path)); }

    // A test may pass another length to try a slow frame; later calls go back to the default.
    void frame(float seconds = kFrame) { world_.frame(seconds); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }

    // A finger on the screen, one frame per step.
    void touch(engine::TouchPhase phase, engine::Vec2 at, int finger = 1) {
        // The event is injected before the frame that is to see it, so its effects can be checked
        // as soon as this returns. A tap takes two calls, Began and Ended, with the same finger
        // number so that they belong to one touch.
        input().injectTouch(finger, phase, at);
        frame();
    }

private:
    engine::World world_;
};

} // namespace vehicle_input_test
