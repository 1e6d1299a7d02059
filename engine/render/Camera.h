#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/render/NamedEnum.h"

#include <vector>

namespace engine {

class Registry;
class World;

// sky: draw the scene's sky first; color: clear to backgroundColor; depth: keep what earlier
// cameras drew and clear depth only; nothing: keep colour and depth.
enum class ClearFlags { Sky = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
template <>
struct FieldCodec<ClearFlags> : NamedEnumCodec<ClearFlags, 4> {
    static constexpr Names names{{{"sky", ClearFlags::Sky}, {"color", ClearFlags::SolidColor}, {"depth", ClearFlags::Depth}, {"nothing", ClearFlags::Nothing}}};
    static std::string typeName() { return NamedEnumCodec::typeName(names); }
    static std::optional<std::string> read(const nlohmann::json& v, ClearFlags& out, LoadContext&) { return NamedEnumCodec::read(v, out, names); }
};

struct ViewRay {
    Vec3 origin;
    Vec3 direction; // unit length
};

// A view into the scene, looking along the object's forward (+z). Cameras draw in order of
// `depth`, lowest first, each into its viewport rectangle of the screen.
class Camera : public Component {
public:
    static constexpr const char* kindName = "camera";
    static constexpr int layerCount = 32;

    float fieldOfView = 60;      // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float aspect = 0;            // width / height; 0 follows the screen and viewport
    float depth = 0;
    ClearFlags clearFlags = ClearFlags::Sky;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    Vec4 viewport{0, 0, 1, 1};   // x, y, width, height as fractions of the screen; y from the bottom
    int cullingMask = -1;        // bit per layer
    // Per layer: renderers on that layer farther than this are not drawn; 0 uses farClipPlane.
    std::vector<float> layerCullDistances = std::vector<float>(layerCount, 0.0f);

    // The enabled camera tagged "MainCamera", else the one on the object named "Main Camera".
    static Camera* main(World& world);

    float effectiveAspect() const;
    float cullDistanceFor(int layer) const;
    bool seesLayer(int layer) const { return layer < 0 || layer >= layerCount || (cullingMask >> layer) & 1; }
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const;
    Mat4 viewProjection() const { return projectionMatrix() * viewMatrix(); }

    // Viewport space: x, y in 0..1 across this camera's rectangle, z the distance in front.
    Vec3 worldToViewportPoint(const Vec3& world) const;
    // Screen pixels from the bottom left, z the distance in front.
    Vec3 worldToScreenPoint(const Vec3& world) const;
    ViewRay viewportPointToRay(const Vec2& viewportPoint) const;
    ViewRay screenPointToRay(const Vec2& screenPixels) const;
    // This camera's rectangle on the screen in pixels: x, y, width, height.
    Vec4 pixelRect() const;

    static void describe(Registry& registry);

private:
    void joinSystems() final;
    void leaveSystems() final;
};

} // namespace engine
