/*
 * Reads ambient light and fog from a scene's JSON, and works out how much surface colour survives
 * fog at a distance. Reading starts from the defaults and overwrites just the well-formed values,
 * so one bad entry adds a line to the problems text and the rest still loads. The fog formula then
 * depends on the stored settings alone.
 */
#include "engine/render/Environment.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

// Writes to `out` after every channel has passed, so a rejected colour leaves the earlier value
// whole. Three channels get alpha 1.
bool readColor(const nlohmann::json& value, Color& out) {
    if (!value.is_array() || (value.size() != 3 && value.size() != 4)) return false;
    for (auto& channel : value)
        if (!channel.is_number()) return false;
    out = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(), value.size() == 4 ? value[3].get<float>() : 1.0f};
    return true;
}

void note(std::string& problems, const std::string& line) {
    if (!problems.empty()) problems += "\n";
    problems += "environment: " + line;
}

void readFog(const nlohmann::json& fog, FogSettings& out, std::string& problems) {
    if (!fog.is_object()) {
        note(problems, "\"fog\" must be an object");
        return;
    }
    for (auto& [key, value] : fog.items()) {
        // The type test is part of the match, so a known key with the wrong type falls through to
        // the note at the end.
        if (key == "enabled" && value.is_boolean()) out.enabled = value.get<bool>();
        else if (key == "color" && readColor(value, out.color)) continue;
        else if (key == "density" && value.is_number()) out.density = value.get<float>();
        else if (key == "start" && value.is_number()) out.start = value.get<float>();
        else if (key == "end" && value.is_number()) out.end = value.get<float>();
        else if (key == "mode" && value.is_string() && value == "linear") out.mode = FogMode::Linear;
        else if (key == "mode" && value.is_string() && value == "exp") out.mode = FogMode::Exponential;
        else if (key == "mode" && value.is_string() && value == "exp2") out.mode = FogMode::ExponentialSquared;
        else note(problems, "fog." + key + ": unknown key or wrong type");
    }
}

} // namespace

Environment Environment::fromJson(const nlohmann::json& settings, std::string& problems) {
    Environment environment;
    // Settings that are not an object give the defaults, with nothing reported.
    if (!settings.is_object()) return environment;
    // Other systems may keep their own keys here; only ours are checked.
    if (settings.contains("ambient") && !readColor(settings["ambient"], environment.ambient))
        note(problems, "\"ambient\" must be [r, g, b]");
    if (settings.contains("fog")) readFog(settings["fog"], environment.fog, problems);
    return environment;
}

float Environment::fogVisibility(float distance) const {
    if (!fog.enabled) return 1;
    distance = std::max(0.0f, distance);
    switch (fog.mode) {
    case FogMode::Linear:
        // An empty or reversed range becomes a hard step at `start`, which avoids dividing by zero
        // below.
        if (fog.end <= fog.start) return distance < fog.start ? 1.0f : 0.0f;
        // With start 0 and end 300, a distance of 75 keeps 225 / 300 = 0.75.
        return std::clamp((fog.end - distance) / (fog.end - fog.start), 0.0f, 1.0f);
    case FogMode::Exponential: return std::exp(-fog.density * distance);
    case FogMode::ExponentialSquared: {
        // Density 0.01 at 100 metres gives d = 1, which keeps about 0.37.
        float d = fog.density * distance;
        return std::exp(-d * d);
    }
    }
    return 1;
}

} // namespace engine
