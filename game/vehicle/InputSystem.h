#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"
#include "engine/render/NamedEnum.h"

#include <cstdint>
#include <memory>

namespace engine {
class GameObject;
class Image;
class Input;
class Registry;
class Sprite;
}

namespace game {

class SteeringWheel;
class TruckController;
class VehicleController2017;
class VehicleHorn;

// Where the driver's commands come from: the keyboard, or the on-screen controls. Stored as an
// int; scene data may also name it.
enum class InputType : int32_t { Keyboard = 0, Mobile = 1 };

// The driver of a VehicleController2017 truck. The control scheme stored under "Controll"
// (0 arrow buttons, 1 steering wheel, 2 tilt) picks the on-screen panel; the keyboard, when
// `controllType` is Keyboard, overrides wheel and tilt. Every frame the pedal, steer and hand
// brake go to the truck through its Move. Lives on the play scene's control object beside a
// VehicleHorn and a Pause.
class InputSystem : public engine::Component {
public:
    InputType controllType = InputType::Keyboard;
    bool autoSwitch = false; // start-up forces Mobile
    engine::Ref<VehicleController2017> controller; // found at the end of the first frame
    float motorInput = 0;  // -1, 0 or 1
    float steerInput = 0;  // -1..1
    bool handBrake = false;
    bool reversing = false; // reverse gear chosen: the throttle gives -1
    engine::Ref<engine::Image> reverseImage; // optional
    std::shared_ptr<engine::Sprite> reverseOffSprite;
    std::shared_ptr<engine::Sprite> reverseOnSprite;
    engine::Ref<SteeringWheel> steeringWheel;
    bool sWheelControl = false; // steer from the wheel widget
    engine::Ref<engine::GameObject> sWheel;          // the wheel widget's panel
    engine::Ref<engine::GameObject> arrowKeys;       // the arrow buttons' panel
    engine::Ref<engine::GameObject> mobileControlls; // the whole on-screen control panel
    float accelSensibility = 10; // tilt gain
    float accelSmooth = 0.5f;    // tilt smoothing time, seconds
    engine::Vec3 curAc{0, 0, 0}; // smoothed device acceleration
    float GetAxisH = 0;          // last tilt steering value
    bool accelInput = false;     // steer from tilt
    engine::Ref<VehicleHorn> hornComponent; // on this object, found at start

    // On-screen controls.
    void Throttle();
    void ThrottleRelease();
    // One step of steerInput towards full right (true) or full left (false).
    void Steer(bool right);
    void SteerRelease();
    void Brake(bool on);
    void ToggleReversing();
    void NextCamera();

    void start() override;
    void update() override;
    void onDisable() override;

    static void registerClass(engine::Registry& registry);

private:
    engine::Routine Setup();
    void driveRig(engine::Input& input);
    void applyControlScheme();
    void tilt(const engine::Input& input);
    void keyboard(const engine::Input& input);
    void showReverseSprite();

    // The trailer rig has no Move of this kind: its own input reads the engine's axes, which the
    // on-screen controls then hold.
    engine::Ref<TruckController> rig_;
    bool feedingAxes_ = false;
};

} // namespace game

namespace engine {
template <>
struct FieldCodec<game::InputType> : NamedEnumCodec<game::InputType, 2> {
    static constexpr Names names{{{"Keyboard", game::InputType::Keyboard}, {"Mobile", game::InputType::Mobile}}};
    static std::string typeName() { return NamedEnumCodec::typeName(names); }
    static std::optional<std::string> read(const nlohmann::json& v, game::InputType& out, LoadContext&) {
        return NamedEnumCodec::read(v, out, names);
    }
};
} // namespace engine
