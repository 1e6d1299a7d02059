#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/render/NamedEnum.h"

namespace engine {

class Registry;

enum class LightType { Directional = 0, Point = 1, Spot = 2 };
template <>
struct FieldCodec<LightType> : NamedEnumCodec<LightType, 3> {
    static constexpr Names names{{{"directional", LightType::Directional}, {"point", LightType::Point}, {"spot", LightType::Spot}}};
    static std::string typeName() { return NamedEnumCodec::typeName(names); }
    static std::optional<std::string> read(const nlohmann::json& v, LightType& out, LoadContext&) { return NamedEnumCodec::read(v, out, names); }
};

// A light: the sun (directional, along the object's forward), or a lamp (point; spot along
// forward). Headlights are spots, brake and reversing lamps small points. Disabling the
// component switches the light off.
class Light : public Component {
public:
    static constexpr const char* kindName = "light";

    LightType type = LightType::Point;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;       // metres; point and spot
    float spotAngle = 30;   // full cone angle in degrees
    bool shadows = false;   // the main directional light may cast a shadow map

    // The direction light travels (the object's forward).
    Vec3 direction() const;
    Vec3 position() const;

    static void describe(Registry& registry);

private:
    void joinSystems() final;
    void leaveSystems() final;
};

} // namespace engine
