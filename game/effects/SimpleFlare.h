#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/render/NamedEnum.h"

namespace engine {
class GameObject;
class MeshRenderer;
class Registry;
}

namespace game {

class FlareLookAt;

// How a flare's scale follows the camera distance: Negative adds to the base size, Positive
// multiplies it.
enum class FlareType { Negative = 0, Positive = 1 };
// Which local scale axes follow the distance.
enum class Axis { X = 0, Y = 1, XY = 2 };

} // namespace game

namespace engine {
template <>
struct FieldCodec<game::FlareType> : NamedEnumCodec<game::FlareType, 2> {
    static constexpr Names names{{{"Negative", game::FlareType::Negative}, {"Positive", game::FlareType::Positive}}};
    static std::string typeName() { return NamedEnumCodec::typeName(names); }
    static std::optional<std::string> read(const nlohmann::json& v, game::FlareType& out, LoadContext&) { return NamedEnumCodec::read(v, out, names); }
};
template <>
struct FieldCodec<game::Axis> : NamedEnumCodec<game::Axis, 3> {
    static constexpr Names names{{{"X", game::Axis::X}, {"Y", game::Axis::Y}, {"XY", game::Axis::XY}}};
    static std::string typeName() { return NamedEnumCodec::typeName(names); }
    static std::optional<std::string> read(const nlohmann::json& v, game::Axis& out, LoadContext&) { return NamedEnumCodec::read(v, out, names); }
};
} // namespace engine

namespace game {

// A flare sprite: while on screen it turns with the camera (or to face it, `parallel`); while
// the camera is within `distance` its size follows the distance; every `updateInterval` seconds
// of game time a physics line test to the camera hides it behind whatever stands in between.
//
// Beside a FlareLookAt (the billboards CameraSwitch points at whichever camera it shows) it
// follows that component's camera, so the flare faces, scales and tests against the camera shown.
class SimpleFlare : public engine::Component {
public:
    FlareType flareType = FlareType::Negative;
    Axis axis = Axis::X;
    float multiplier = 3;
    float distance = 1000;
    float updateInterval = 0.3f;
    bool Raycast = true;
    bool canCompute = false;
    bool canFade = false;
    float Dist = 0;
    engine::Ref<engine::GameObject> cam;    // unset: the main camera, at start
    engine::Ref<engine::GameObject> target; // unset: its own object, at start
    engine::Vec3 temp{1, 1, 1};             // target's base scale, at start
    bool positive = false;
    engine::Ref<engine::MeshRenderer> renderM;
    bool parallel = false;

    void start() override;
    void update() override;
    void onBecameVisible() override { canCompute = true; }
    void onBecameInvisible() override { canCompute = false; }

    engine::Routine occlusion();
    // The local scale at camera distance `dist` from the base scale.
    engine::Vec3 scaleAt(float dist) const;

    static void registerClass(engine::Registry& registry);

private:
    engine::Ref<FlareLookAt> switched_; // the camera switch's billboard on this object, if any
};

} // namespace game
