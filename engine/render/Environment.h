#pragma once
#include "engine/core/MathTypes.h"

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

struct FogSettings {
    bool enabled = false;
    FogMode mode = FogMode::ExponentialSquared;
    Color color{0.5f, 0.5f, 0.5f, 1};
    float density = 0.01f;
    float start = 0;    // linear
    float end = 300;    // linear
};

// Scene-wide lighting: flat ambient light and fog. Read from a scene's "environment":
// {"ambient": [r,g,b], "fog": {"enabled": true, "color": [r,g,b], "density": 0.002,
//  "mode": "exp2" | "exp" | "linear", "start": 0, "end": 300}}
struct Environment {
    Color ambient{0.35f, 0.37f, 0.42f, 1};
    FogSettings fog;

    // Unknown keys and wrong types are reported in `problems` (one line each).
    static Environment fromJson(const nlohmann::json& settings, std::string& problems);
    // 0..1 fraction of the surface colour kept at `distance` metres.
    float fogVisibility(float distance) const;
};

} // namespace engine
