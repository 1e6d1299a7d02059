#pragma once
#include "engine/core/Asset.h"
#include "engine/core/MathTypes.h"
#include "engine/render/NamedEnum.h"

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {

class AssetStore;
class Texture;

// lit: Blinn-Phong with lights, shadows and fog. unlit: colour times texture (and fog).
// sky: a procedural sky drawn behind everything. particle: soft round sprites.
enum class ShaderKind { Lit = 0, Unlit = 1, Sky = 2, Particle = 3 };
enum class BlendMode { Opaque = 0, Transparent = 1, Additive = 2 };

template <>
struct FieldCodec<ShaderKind> : NamedEnumCodec<ShaderKind, 4> {
    static constexpr Names names{{{"lit", ShaderKind::Lit}, {"unlit", ShaderKind::Unlit}, {"sky", ShaderKind::Sky}, {"particle", ShaderKind::Particle}}};
    static std::string typeName() { return NamedEnumCodec::typeName(names); }
    static std::optional<std::string> read(const nlohmann::json& v, ShaderKind& out, LoadContext&) { return NamedEnumCodec::read(v, out, names); }
};
template <>
struct FieldCodec<BlendMode> : NamedEnumCodec<BlendMode, 3> {
    static constexpr Names names{{{"opaque", BlendMode::Opaque}, {"transparent", BlendMode::Transparent}, {"additive", BlendMode::Additive}}};
    static std::string typeName() { return NamedEnumCodec::typeName(names); }
    static std::optional<std::string> read(const nlohmann::json& v, BlendMode& out, LoadContext&) { return NamedEnumCodec::read(v, out, names); }
};

class Material;

// A material's float or colour property found (or added) once by name: setting it through the
// handle looks nothing up, for what changes a property every frame. A handle belongs to the
// material that made it (a copy of the material needs its own).
template <class T>
class MaterialProperty {
public:
    MaterialProperty() = default;
    explicit operator bool() const { return value_ != nullptr; }

private:
    friend class Material;
    enum class Feeds { Nothing, Emission, Glossiness, Specular };
    const Material* owner_ = nullptr;
    T* value_ = nullptr;
    Feeds feeds_ = Feeds::Nothing;
};

// How a surface is drawn: a shader kind, a main colour ("_Color"), an optional texture and named
// float and colour properties. Lit materials read "_Glossiness" (0..1), "_Specular" and
// "_EmissionColor"; sky materials read the properties listed in Skies.h.
class Material : public Asset {
public:
    // What the lit shader reads, kept up to date by the setters so drawing looks nothing up by name.
    struct LitConstants {
        Color emission = Color::black(); // "_EmissionColor"
        float glossiness = 0.3f;         // "_Glossiness"
        float specular = 0.2f;           // "_Specular"
    };

    ShaderKind shader = ShaderKind::Lit;
    BlendMode blend = BlendMode::Opaque;
    std::shared_ptr<Texture> texture;
    Vec2 textureScale{1, 1};
    Vec2 textureOffset{0, 0};

    Material() = default;
    explicit Material(ShaderKind kind, Color mainColor = Color::white());

    // The main colour, "_Color" (kept apart from the named colours so setting it looks nothing up).
    Color color() const { return color_; }
    void setColor(const Color& c) {
        color_ = c;
        ++revision_;
    }

    bool hasFloat(const std::string& property) const { return floats_.count(property) != 0; }
    bool hasColor(const std::string& property) const { return property == kMainColor || colors_.count(property) != 0; }
    float getFloat(const std::string& property, float fallback = 0) const;
    Color getColor(const std::string& property, Color fallback = Color::black()) const;
    void setFloat(const std::string& property, float value);
    void setColor(const std::string& property, const Color& value);
    MaterialProperty<float> floatProperty(const std::string& property);
    MaterialProperty<Color> colorProperty(const std::string& property); // not "_Color": use setColor
    void set(const MaterialProperty<float>& property, float value);
    void set(const MaterialProperty<Color>& property, const Color& value);
    template <class T>
    T get(const MaterialProperty<T>& property, T fallback) const {
        return property.owner_ == this && property.value_ ? *property.value_ : fallback;
    }
    const std::map<std::string, float>& floats() const { return floats_; }
    // The named colours besides the main one.
    const std::map<std::string, Color>& colors() const { return colors_; }
    const LitConstants& lit() const { return lit_; }
    // Moves on every property change, so a cache of read-out properties knows when to read again.
    uint64_t revision() const { return revision_; }

    // A copy with its own properties, named "<name> (Instance)".
    std::shared_ptr<Material> instantiate() const;

    // {"shader": "lit", "color": [r,g,b,a], "texture": "checker", "blend": "opaque",
    //  "textureScale": [u,v], "floats": {"_Glossiness": 0.5}, "colors": {"_EmissionColor": [..]}}
    // Null with `error` set on a problem; textures resolve through `assets`.
    static std::shared_ptr<Material> fromJson(const nlohmann::json& data, AssetStore& assets, std::string& error);

private:
    static constexpr const char* kMainColor = "_Color";

    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
    Color color_ = Color::white();
    LitConstants lit_;
    uint64_t revision_ = 0;
};

} // namespace engine
