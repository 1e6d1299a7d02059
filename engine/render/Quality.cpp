#include "engine/render/Quality.h"

#include <algorithm>

namespace engine {

QualitySettings QualitySettings::forLevel(int level) {
    // Fastest to finest, for a phone-class budget: each step buys something the picture shows.
    // Costs at 1280 x 720 on a software rasteriser (the benchmarks): pixels of the scene passes
    // go with the render scale squared; a full-screen post pass costs about a plain copy (1-2 ms)
    // plus its shader, and every pass of a software or tile renderer runs both sides of a branch.
    static constexpr QualitySettings levels[] = {
        // 0 "Fastest": a quarter of the pixels, no shadow pass, no effects (the image is copied into
        // the frame, scaled up), two lights an object.
        {.renderScale = 0.5f, .maxLightsPerObject = 2},
        // 1: 56% of the pixels and the grading pass, which also does the scaling up; no shadows.
        {.renderScale = 0.75f, .colorGrading = true, .maxLightsPerObject = 4},
        // 2: 72% of the pixels, a 1024 shadow map over the near 60 m (the casters drawn once more).
        {.renderScale = 0.85f, .shadowMapSize = 1024, .shadowDistance = 60, .colorGrading = true, .maxLightsPerObject = 4},
        // 3 "Good": every screen pixel, shadows to 80 m, bloom (bright pass and blur at a quarter
        // size each way, then one full-size combine that applies the grading too) and all lights
        // (a lamp lights only what is in its range, so the cap bites only where many lamps meet).
        {.shadowMapSize = 1024, .shadowDistance = 80, .bloom = true, .colorGrading = true},
        // 4: as 3 with smooth edges from one post pass on the scene image (about 6 ms here) in place
        // of multisampling, which stores and resolves every sample: 4 samples and a 4096 shadow map
        // cost 1.3 to 3 times level 5's frame for much the same look.
        {.edgeSmoothing = true, .shadowMapSize = 1024, .shadowDistance = 80, .bloom = true, .colorGrading = true},
        // 5 "Fantastic": as 4 with a finer shadow map further out (12.5 cm texels to 100 m against
        // 20 cm to 80 m). A 4096 map would take 64 MB of depth and four times the shadow pass's
        // pixels to be sharper only a few metres from the camera; past 100 m a shadow is a few pixels.
        {.edgeSmoothing = true, .shadowMapSize = 2048, .shadowDistance = 100, .bloom = true, .colorGrading = true},
    };
    return levels[std::clamp(level, 0, 5)];
}

} // namespace engine
