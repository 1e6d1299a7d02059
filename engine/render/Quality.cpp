#include "engine/render/Quality.h"

#include <algorithm>

namespace engine {

QualitySettings QualitySettings::forLevel(int level) {
    // Fastest to finest, for a phone-class budget: each step buys something the picture shows.
    static constexpr QualitySettings levels[] = {
        // 0 "Fastest": a quarter of the pixels, no shadow pass, no effects, two lights an object.
        {.renderScale = 0.5f, .maxLightsPerObject = 2},
        // 1: more pixels and the grading pass (one full-screen pass); still no shadow map.
        {.renderScale = 0.75f, .colorGrading = true, .maxLightsPerObject = 4},
        // 2: a small shadow map over the near 60 m.
        {.renderScale = 0.85f, .shadowMapSize = 1024, .shadowDistance = 60, .colorGrading = true, .maxLightsPerObject = 4},
        // 3 "Good": every screen pixel drawn, shadows to 80 m, bloom (its passes at a quarter size
        // but one full-size combine, which also applies the grading) and all lights.
        {.shadowMapSize = 1024, .shadowDistance = 80, .bloom = true, .colorGrading = true},
        // 4: as 3 with smooth edges from one post pass on the scene image, in place of multisampling
        // (which doubles the frame on a software or tile renderer for the same look).
        {.edgeSmoothing = true, .shadowMapSize = 1024, .shadowDistance = 80, .bloom = true, .colorGrading = true},
        // 5 "Fantastic": as 4 with a finer shadow map further out (12.5 cm texels to 100 m against
        // 20 cm to 80 m). A 4096 map would take 64 MB of depth and four times the shadow pass's
        // pixels to be sharper only a few metres from the camera; past 100 m a shadow is a few pixels.
        {.edgeSmoothing = true, .shadowMapSize = 2048, .shadowDistance = 100, .bloom = true, .colorGrading = true},
    };
    return levels[std::clamp(level, 0, 5)];
}

} // namespace engine
