/*
 * Gathers throttle, steering and brake from on-screen buttons, wheel, tilt or keyboard into
 * motorInput, steerInput and handBrake, and passes them to the vehicle each frame. Setup applies
 * the stored scheme and then finds the vehicle. A VehicleController2017 is driven through Move;
 * failing that, a TruckController on the player is driven through the screen axes of the shared
 * Input. On-screen handlers only change the fields, so their values take effect at the next
 * update.
 */
#include "game/vehicle/InputSystem.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"
#include "game/menus/saved_state.h"
#include "game/route/Pause.h"
#include "game/vehicle/CameraSwitch.h"
#include "game/vehicle/SteeringWheel.h"
#include "game/vehicle/TruckController.h"
#include "game/vehicle/VehicleController2017.h"
#include "game/vehicle/VehicleHorn.h"

#include <algorithm>
#include <string>

namespace game {

namespace {

constexpr float kSteerRate = 34; // fraction of the way per second that one Steer call moves

// These numbers are the values stored under kControll, so changing one changes the meaning of
// choices already saved.
enum ControlScheme : int32_t { kArrowButtons = 0, kWheel = 1, kTilt = 2 };

const std::string kHorizontalAxis = "Horizontal";
const std::string kVerticalAxis = "Vertical";

} // namespace

// ---------------------------------------------------------------- on-screen controls

void InputSystem::Throttle() { motorInput = reversing ? -1.0f : 1.0f; }

void InputSystem::ThrottleRelease() {
    // With the keyboard, motorInput is rewritten every frame from the axis, so a release has
    // nothing to clear.
    if (controllType == InputType::Mobile) motorInput = 0;
}

void InputSystem::Steer(bool right) {
    const float target = right ? 1.0f : -1.0f;
    // Each call covers part of the remaining way, so a held button must keep calling. In a frame
    // of 0.01 s the fraction is 0.34: steerInput goes from 0 to 0.34, then to about 0.56. The cap
    // at 1 keeps a long frame from overshooting the target.
    const float fraction = std::min(world().time().deltaTime() * kSteerRate, 1.0f);
    steerInput += (target - steerInput) * fraction;
}

void InputSystem::SteerRelease() {
    if (controllType == InputType::Mobile) steerInput = 0;
}

void InputSystem::Brake(bool on) { handBrake = on; }

void InputSystem::ToggleReversing() {
    // The on-screen throttle takes its sign when Throttle is called, so toggling alone leaves
    // motorInput as it was.
    reversing = !reversing;
    showReverseSprite();
}

void InputSystem::showReverseSprite() {
    if (engine::Image* image = reverseImage.get()) image->sprite = reversing ? reverseOnSprite : reverseOffSprite;
}

void InputSystem::NextCamera() {
    auto* cameras = world().findObjectOfType<CameraSwitch>();
    if (!cameras) throw engine::MissingReference("no CameraSwitch in the scene");
    cameras->NextCamera();
}

// ---------------------------------------------------------------- start-up

void InputSystem::start() { startRoutine(Setup(), "Setup"); }

engine::Routine InputSystem::Setup() {
    hornComponent = getComponent<VehicleHorn>();
    applyControlScheme();
    // The vehicle is looked up only at the end of the frame, which gives objects set up during
    // that frame time to appear. The horn and the scheme are handled before the wait.
    co_await engine::EndOfFrame{};
    controller = world().findObjectOfType<VehicleController2017>();
    // The rig is looked up only when there is no VehicleController2017; this decides which path
    // update takes.
    if (!controller)
        if (engine::GameObject* player = world().findWithTag("Player")) rig_ = engine::Ref<TruckController>(player->getComponent<TruckController>());
    // autoSwitch forces touch controls whatever the scene chose. Otherwise controllType stands,
    // and the touch panel is hidden only for the keyboard.
    if (autoSwitch) {
        controllType = InputType::Mobile;
        mobileControlls->setActive(true);
    } else {
        mobileControlls->setActive(controllType != InputType::Keyboard);
    }
}

// Any other stored value leaves the panels as the scene set them.
void InputSystem::applyControlScheme() {
    engine::PreferenceStore& prefs = world().prefs();
    if (prefs.getInt(saved_state::kControll) == kArrowButtons) {
        sWheel->setActive(false);
        arrowKeys->setActive(true);
        sWheelControl = false;
    }
    if (prefs.getInt(saved_state::kControll) == kWheel) {
        sWheel->setActive(true);
        arrowKeys->setActive(false);
        sWheelControl = true;
    }
    // Tilting needs neither steering panel. accelInput is what makes the per-frame code read the
    // accelerometer.
    if (prefs.getInt(saved_state::kControll) == kTilt) {
        sWheel->setActive(false);
        arrowKeys->setActive(false);
        accelInput = true;
    }
}

// ---------------------------------------------------------------- every frame

void InputSystem::update() {
    // Without a controller the inputs go to the rig if one was found; with neither, nothing is
    // driven.
    if (!controller) {
        if (engine::Input* input = world().system<engine::Input>(); input && rig_) driveRig(*input);
        return;
    }
    const engine::Input* input = world().system<engine::Input>();
    if (input && accelInput) tilt(*input);
    // The order sets the priority for steering: the wheel overwrites tilt, and the keyboard
    // overwrites both. If none of them applies, the value left by the on-screen buttons stands.
    if (sWheelControl) steerInput = steeringWheel->GetClampedValue();
    if (input && controllType == InputType::Keyboard) keyboard(*input);
    controller->Move(motorInput, steerInput, handBrake);
}

void InputSystem::driveRig(engine::Input& input) {
    if (controllType == InputType::Keyboard) return; // the rig reads the keys itself
    if (accelInput) tilt(input);
    if (sWheelControl) steerInput = steeringWheel->GetClampedValue();
    // There are only two axes and none for the brake, so the handbrake is sent as a full pull back
    // and replaces motorInput.
    input.setScreenAxes({steerInput, handBrake ? -1.0f : motorInput});
    feedingAxes_ = true;
}

void InputSystem::onDisable() {
    // Only axes fed from here are cleared. Without the reset the last steering and throttle would
    // stay in the shared Input after this component is switched off.
    if (!feedingAxes_) return;
    feedingAxes_ = false;
    if (engine::Input* input = world().system<engine::Input>()) input->setScreenAxes({0, 0});
}

void InputSystem::tilt(const engine::Input& input) {
    // With no smoothing time the reading is taken as it stands (and a paused frame cannot
    // divide 0 by 0 into the smoothed value for good).
    const float dt = world().time().deltaTime();
    const float fraction = accelSmooth > 0 ? std::min(dt / accelSmooth, 1.0f) : 1.0f;
    // Moves the smoothed reading part of the way to the new one: with accelSmooth 0.5 and a frame
    // of 0.02 s it closes 4% of the gap.
    curAc += (input.acceleration() - curAc) * fraction;
    // With a sensibility of 2, a smoothed x of 0.3 steers 0.6, and anything from 0.5 up gives full
    // lock.
    GetAxisH = std::clamp(accelSensibility * curAc.x, -1.0f, 1.0f);
    steerInput = GetAxisH;
}

void InputSystem::keyboard(const engine::Input& input) {
    const float vertical = input.getAxis(kVerticalAxis);
    // Any forward push counts as full throttle, so an axis value of 0.3 gives 1, or -1 in reverse.
    // Steering below keeps its partial values.
    motorInput = vertical > 0 ? (reversing ? -1.0f : 1.0f) : 0.0f;
    steerInput = input.getAxis(kHorizontalAxis);
    // Pulling back is the hand brake, never reverse: reverse is a gear, chosen with R.
    handBrake = input.getKey(engine::Key::Space) || vertical < 0;
    // Comes after motorInput was worked out, so the new gear changes the throttle's sign from the
    // next frame.
    if (input.getKeyDown(engine::Key::R)) ToggleReversing();
    if (input.getKeyDown(engine::Key::Escape)) {
        auto* pause = getComponent<Pause>();
        if (!pause) throw engine::MissingReference("no Pause on '" + gameObject().path() + "' for Escape");
        pause->Back();
    }
    // Called every frame while H is down. Releasing Space also silences the horn, but if H is
    // still held the next frame sounds it again.
    if (input.getKey(engine::Key::H)) hornComponent->HornOn();
    if (input.getKeyUp(engine::Key::H) || input.getKeyUp(engine::Key::Space)) hornComponent->HornOff();
    if (input.getKeyDown(engine::Key::C)) NextCamera();
}

void InputSystem::registerClass(engine::Registry& registry) {
    registry.add<InputSystem>("InputSystem")
        .field("controllType", &InputSystem::controllType)
        .field("autoSwitch", &InputSystem::autoSwitch)
        .field("controller", &InputSystem::controller)
        .field("motorInput", &InputSystem::motorInput)
        .field("steerInput", &InputSystem::steerInput)
        .field("handBrake", &InputSystem::handBrake)
        .field("reversing", &InputSystem::reversing)
        .field("reverseImage", &InputSystem::reverseImage)
        .field("reverseOffSprite", &InputSystem::reverseOffSprite)
        .field("reverseOnSprite", &InputSystem::reverseOnSprite)
        .field("steeringWheel", &InputSystem::steeringWheel)
        .field("sWheelControl", &InputSystem::sWheelControl)
        .field("sWheel", &InputSystem::sWheel)
        .field("arrowKeys", &InputSystem::arrowKeys)
        .field("mobileControlls", &InputSystem::mobileControlls)
        .field("accelSensibility", &InputSystem::accelSensibility)
        .field("accelSmooth", &InputSystem::accelSmooth)
        .field("curAc", &InputSystem::curAc)
        .field("GetAxisH", &InputSystem::GetAxisH)
        .field("accelInput", &InputSystem::accelInput)
        .field("hornComponent", &InputSystem::hornComponent)
        .op("Throttle", &InputSystem::Throttle)
        .op("ThrottleRelease", &InputSystem::ThrottleRelease)
        .op("Steer", &InputSystem::Steer)
        .op("SteerRelease", &InputSystem::SteerRelease)
        .op("Brake", &InputSystem::Brake)
        .op("ToggleReversing", &InputSystem::ToggleReversing)
        .op("NextCamera", &InputSystem::NextCamera)
        .routine("Setup", &InputSystem::Setup);
}

} // namespace game
