#pragma once
#include "engine/core/MathTypes.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Environment.h"
#include "engine/render/Light.h"
#include "engine/render/Quality.h"

#include <memory>
#include <vector>

namespace engine {

class Material;
class PostEffect;

// A lamp as the shaders see it.
struct LightData {
    LightType type = LightType::Point;
    Vec3 position{0};
    Vec3 direction{0, 0, 1};
    Vec3 radiance{1};       // colour times intensity
    float range = 10;
    float cosOuter = 0.9f;  // spot: cosine of half the cone angle
    float strength = 1;     // intensity, for choosing the strongest lamps
};

struct ShadowData {
    bool enabled = false;
    int mapSize = 0;
    Mat4 lightViewProjection{1};
    DrawList casters;
};

// One camera's frame, worked out on the CPU before anything is drawn.
struct CameraView {
    Vec4 pixelRect{0};          // on the frame target
    Mat4 view{1};
    Mat4 projection{1};
    Mat4 viewProjection{1};
    Vec3 position{0};
    ClearFlags clear = ClearFlags::Sky;
    Color background;
    DrawList draws;
    ShadowData shadow;
    // The camera's enabled image effects in chain order; the renderer skips those the quality
    // level switches off.
    std::vector<const PostEffect*> effects;
};

// What every camera of the frame shares.
struct SceneInputs {
    Environment environment;
    QualitySettings quality;
    std::shared_ptr<Material> sky;
    bool hasSun = false;
    Vec3 sunDirection{0, -1, 0};  // the way sunlight travels
    Vec3 sunRadiance{0};
    std::vector<LightData> lights; // every other enabled light
    float time = 0;
};

} // namespace engine
