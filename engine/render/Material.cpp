/*
 * Stores a surface's properties by name and builds materials from JSON. Named writes go through a
 * property handle into one set overload per type, which updates the map entry, the matching lit
 * constant and the revision together. The main colour lives outside the maps and takes its own
 * path. Code that changes a value elsewhere would leave the lit constants or caches keyed on the
 * revision out of date.
 */
#include "engine/render/Material.h"

#include "engine/core/Asset.h"
#include "engine/render/Texture.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {

bool readColor(const nlohmann::json& value, Color& out) {
    if (!value.is_array() || (value.size() != 3 && value.size() != 4)) return false;
    // Alpha starts at 1, so [0.2, 0.4, 0.6] reads as an opaque colour. The output is assigned only
    // once every channel has proved to be a number.
    float channels[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number()) return false;
        channels[i] = value[i].get<float>();
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

bool readVec2(const nlohmann::json& value, Vec2& out) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) return false;
    out = {value[0].get<float>(), value[1].get<float>()};
    return true;
}

template <class E>
bool readEnum(const nlohmann::json& value, E& out, std::string& error) {
    // Calls the base codec directly, because the FieldCodec read also wants a LoadContext, which
    // is not available here.
    auto problem = FieldCodec<E>::NamedEnumCodec::read(value, out, FieldCodec<E>::names);
    if (problem) error = *problem;
    return !problem;
}

} // namespace

Material::Material(ShaderKind kind, Color mainColor) : shader(kind) { setColor(mainColor); }

float Material::getFloat(const std::string& property, float fallback) const {
    auto found = floats_.find(property);
    return found == floats_.end() ? fallback : found->second;
}

Color Material::getColor(const std::string& property, Color fallback) const {
    if (property == kMainColor) return color_;
    auto found = colors_.find(property);
    return found == colors_.end() ? fallback : found->second;
}

MaterialProperty<float> Material::floatProperty(const std::string& property) {
    MaterialProperty<float> handle;
    handle.owner_ = this;
    // Indexing adds a missing property with value 0, so from then on hasFloat is true and getFloat
    // ignores its fallback. The pointer stays valid as other properties are added, since std::map
    // does not move its elements.
    handle.value_ = &floats_[property];
    if (property == "_Glossiness") handle.feeds_ = MaterialProperty<float>::Feeds::Glossiness;
    else if (property == "_Specular") handle.feeds_ = MaterialProperty<float>::Feeds::Specular;
    return handle;
}

MaterialProperty<Color> Material::colorProperty(const std::string& property) {
    MaterialProperty<Color> handle;
    // The empty handle tests false, and set ignores it.
    if (property == kMainColor) return handle; // the main colour has its own setter
    handle.owner_ = this;
    handle.value_ = &colors_[property];
    if (property == "_EmissionColor") handle.feeds_ = MaterialProperty<Color>::Feeds::Emission;
    return handle;
}

void Material::set(const MaterialProperty<float>& property, float value) {
    // Drops empty handles and those made by another material. A copied material has maps of its
    // own, so an old handle would otherwise write into the original while this one's revision
    // moved.
    if (property.owner_ != this || !property.value_) return;
    *property.value_ = value;
    // The name was matched when the handle was made, so no string is compared here. Setting
    // "_Glossiness" to 0.5 writes 0.5 to both the map entry and lit_.glossiness.
    if (property.feeds_ == MaterialProperty<float>::Feeds::Glossiness) lit_.glossiness = value;
    else if (property.feeds_ == MaterialProperty<float>::Feeds::Specular) lit_.specular = value;
    ++revision_;
}

void Material::set(const MaterialProperty<Color>& property, const Color& value) {
    if (property.owner_ != this || !property.value_) return;
    *property.value_ = value;
    if (property.feeds_ == MaterialProperty<Color>::Feeds::Emission) lit_.emission = value;
    ++revision_;
}

void Material::setFloat(const std::string& property, float value) { set(floatProperty(property), value); }

void Material::setColor(const std::string& property, const Color& value) {
    // Sends "_Color" to the main colour, so a "_Color" entry under "colors" in JSON works as well.
    if (property == kMainColor) setColor(value);
    else set(colorProperty(property), value);
}

std::shared_ptr<Material> Material::instantiate() const {
    // The copy duplicates the property maps but shares the texture, as that is held by shared_ptr.
    auto copy = std::make_shared<Material>(*this);
    copy->name = name + " (Instance)";
    return copy;
}

// Stops at the first problem and returns null, so a half-read material never reaches the caller.
// Keys left out keep the defaults of a new Material.
std::shared_ptr<Material> Material::fromJson(const nlohmann::json& data, AssetStore& assets, std::string& error) {
    if (!data.is_object()) {
        error = "a material must be a JSON object";
        return nullptr;
    }
    auto material = std::make_shared<Material>();
    for (auto& [key, value] : data.items()) {
        bool ok = true;
        if (key == "shader") ok = readEnum(value, material->shader, error);
        else if (key == "blend") ok = readEnum(value, material->blend, error);
        else if (key == "color") {
            Color c;
            ok = readColor(value, c);
            if (ok) material->setColor(c);
        } else if (key == "texture") {
            ok = value.is_string();
            if (ok) {
                // A texture name that does not resolve fails the whole material instead of leaving
                // it untextured.
                material->texture = assets.get<Texture>(value.get<std::string>());
                if (!material->texture) {
                    error = "unknown texture '" + value.get<std::string>() + "'";
                    return nullptr;
                }
            }
        } else if (key == "textureScale") ok = readVec2(value, material->textureScale);
        else if (key == "textureOffset") ok = readVec2(value, material->textureOffset);
        else if (key == "floats" && value.is_object()) {
            for (auto& [property, number] : value.items()) {
                if (!number.is_number()) {
                    error = "floats." + property + ": expected a number";
                    return nullptr;
                }
                material->setFloat(property, number.get<float>());
            }
        } else if (key == "colors" && value.is_object()) {
            for (auto& [property, colour] : value.items()) {
                Color c;
                if (!readColor(colour, c)) {
                    error = "colors." + property + ": expected [r, g, b(, a)]";
                    return nullptr;
                }
                material->setColor(property, c);
            }
        } else {
            error = "unknown material key '" + key + "'";
            return nullptr;
        }
        if (!ok) {
            // readEnum supplies its own reason, which gets the key put in front; the colour and
            // vector readers give none, so a bad "textureScale" yields "textureScale: wrong type".
            if (error.empty()) error = key + ": wrong type";
            else error = key + ": " + error;
            return nullptr;
        }
    }
    return material;
}

} // namespace engine
