/*
 * Turns the player's keys and on-screen buttons into commands for the truck and its camera, horn
 * and pause panel. start only launches FindPartners, and update does nothing until that routine
 * has raised started. From then on each frame sends the steering axis and the stored throttle to
 * the truck first and handles the single keys afterwards. Space and the brake button share Brake
 * and Throttle_Brake_Ralease, which leave their result in ThrottleInput for the next Move.
 */
#include "game/vehicle/TruckInput.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "game/menus/scene_names.h"
#include "game/route/Pause.h"
#include "game/vehicle/CameraSwitch.h"
#include "game/vehicle/TruckController.h"
#include "game/vehicle/VehicleHorn.h"

#include <string>

namespace game {

namespace {

constexpr int kSwitchedLamps = 2; // backLights 0 and 1
constexpr float kLampOn = 1;
constexpr float kLampMaterialOn = 0.1f;

const std::string kHorizontalAxis = "Horizontal";
const std::string kLampIntensity = "_Intensity";

template <class T>
T& partnerOn(const engine::Component& self, const char* what) {
    // Looked up at each use and not cached, so a missing partner throws only when its key is used,
    // with the object's path in the message.
    T* partner = self.getComponent<T>();
    if (!partner) throw engine::MissingReference(std::string("no ") + what + " on '" + self.gameObject().path() + "'");
    return *partner;
}

// The pause panel beside this input, or, for a rig that brings its own control object into a play
// scene, the scene's one pause panel.
Pause& pausePanel(const engine::Component& self) {
    // A panel on this object wins; the search through the scene runs only without one.
    if (Pause* own = self.getComponent<Pause>()) return *own;
    if (Pause* scenes = self.world().findObjectOfType<Pause>()) return *scenes;
    throw engine::MissingReference("no Pause on '" + self.gameObject().path() + "' or in the scene");
}

} // namespace

// ---------------------------------------------------------------- buttons

void TruckInput::Brake() {
    ThrottleInput = -1;
    lightBrakeLamps(kLampOn, kLampMaterialOn);
}

void TruckInput::Throttle_Brake_Ralease() {
    ThrottleInput = 0;
    lightBrakeLamps(0, 0);
}

void TruckInput::lightBrakeLamps(float lightIntensity, float materialIntensity) {
    TruckController& truck = *truckController;
    // Checked before the loop, so a truck with fewer than two lamps throws before a lamp has
    // changed.
    if (truck.backLights.size() < kSwitchedLamps)
        throw engine::MissingReference("the truck has " + std::to_string(truck.backLights.size()) +
                                       " backLights, needs " + std::to_string(kSwitchedLamps));
    for (int i = 0; i < kSwitchedLamps; ++i) truck.backLights[static_cast<size_t>(i)]->intensity = lightIntensity;
    if (!truck.backLightMaterial) throw engine::MissingReference("the truck's backLightMaterial is not set");
    truck.backLightMaterial->setFloat(kLampIntensity, materialIntensity);
}

// Relies on FindPartners having filled camSwitch; update reaches this only after started is set.
void TruckInput::ChangeCamera() { camSwitch->NextCamera(); }

// ---------------------------------------------------------------- start-up

void TruckInput::start() { startRoutine(FindPartners(), "FindPartners"); }

// Without a "Player" truck this fails, and the component stays idle for the scene.
engine::Routine TruckInput::FindPartners() {
    // The lookups below wait for the end of the frame, and update returns early until they are
    // done.
    co_await engine::EndOfFrame{};
    camSwitch = world().findObjectOfType<CameraSwitch>();
    engine::GameObject* player = world().findWithTag(scene_names::kPlayerTag);
    if (!player) throw engine::MissingReference("no object tagged \"Player\"");
    truckController = player->getComponent<TruckController>();
    if (!truckController) throw engine::MissingReference("'" + player->path() + "' carries no TruckController");
    // Set last, after both checks, so update can use truckController without testing it.
    started = true;
}

// ---------------------------------------------------------------- every frame

void TruckInput::update() {
    if (!started) return;
    const engine::Input* input = world().system<engine::Input>();
    // Without an input system the whole frame is skipped, Move included.
    if (!input) return;
    SteerInput = input->getAxis(kHorizontalAxis);
    TruckController& truck = *truckController;
    truck.Move(SteerInput, ThrottleInput, BrakeInput);
    // The keyboard's steer, throttle and brake replace what Move just wrote.
    truck.InputKeyboard();
    if (input->getKeyDown(engine::Key::C)) ChangeCamera();
    if (input->getKeyDown(engine::Key::H)) partnerOn<VehicleHorn>(*this, "VehicleHorn").HornOn();
    if (input->getKeyUp(engine::Key::H)) partnerOn<VehicleHorn>(*this, "VehicleHorn").HornOff();
    if (input->getKeyDown(engine::Key::Escape)) pausePanel(*this).Back();
    // Held, not just pressed: the throttle goes back to -1 each frame. As Move has already run, it
    // receives that value on the next frame.
    if (input->getKey(engine::Key::Space)) Brake();
    // Tested after the held key, so on release the zero throttle and dark lamps have the last
    // word.
    if (input->getKeyUp(engine::Key::Space)) Throttle_Brake_Ralease();
}

// started is not among the registered fields; only FindPartners raises it.
void TruckInput::registerClass(engine::Registry& registry) {
    registry.add<TruckInput>("TruckInput")
        .field("truckController", &TruckInput::truckController)
        .field("camSwitch", &TruckInput::camSwitch)
        .field("SteerInput", &TruckInput::SteerInput)
        .field("ThrottleInput", &TruckInput::ThrottleInput)
        .field("BrakeInput", &TruckInput::BrakeInput)
        .op("Brake", &TruckInput::Brake)
        .op("Throttle_Brake_Ralease", &TruckInput::Throttle_Brake_Ralease)
        .op("ChangeCamera", &TruckInput::ChangeCamera);
}

} // namespace game
