#pragma once

namespace engine {

// What each quality level (0 fastest .. 5 finest) costs the renderer.
struct QualitySettings {
    float renderScale = 1;     // scene drawn at this fraction of the screen, then scaled up
    int msaaSamples = 0;
    bool edgeSmoothing = false; // one post pass blends along hard edges
    int shadowMapSize = 0;     // 0: no shadows
    float shadowDistance = 0;  // metres from the camera that shadows cover
    bool bloom = false;
    bool colorGrading = false;
    int maxLightsPerObject = 8;

    static QualitySettings forLevel(int level);
};

} // namespace engine
