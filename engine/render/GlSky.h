#pragma once
#include "engine/core/MathTypes.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlShaders.h"
#include "engine/render/GlTargets.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class GlScreenPass;
class Material;
struct CameraView;
struct SceneInputs;

// The procedural sky behind a camera's scene. What does not change from frame to frame is worked
// out ahead and looked up per pixel: the colour bands by height (a row worked out on the CPU when
// the look changes) and the clouds' noise over their plane (drawn into a texture that reaches a
// margin past the view, so the clouds drift smoothly by an offset and are drawn again only when
// they have drifted past it). The sun, stars and snow stay per pixel, as they move every frame.
class GlSky {
public:
    GlSky() = default;
    ~GlSky();
    GlSky(const GlSky&) = delete;
    GlSky& operator=(const GlSky&) = delete;

    bool build(const ShaderSources& shaders, std::string& error);
    // Works out what the sky looks up, when out of date. Call before the camera's scene target is
    // bound: this draws into a target of its own.
    void prepare(const SceneInputs& scene, const GlScreenPass& screen);
    // On the far plane with the depth test, after the opaque meshes: shaded only where nothing covers it.
    void draw(const CameraView& view, const SceneInputs& scene, int width, int height);

private:
    // The sky material's properties, read by name only when it changes.
    struct Look {
        Vec3 topColor{0}, horizonColor{0}, groundColor{0}, sunColor{0}, cloudColor{0};
        Vec3 toSunWithoutLight{0, 1, 0};
        float sunSize = 0, sunGlow = 0, cloudCover = 0, cloudSpeed = 0, cloudScale = 1;
        float stars = 0, snow = 0, haze = 0, exposure = 1;
        void read(const Material& sky);
    };
    struct Uniforms {
        GLint viewProjection, radius, sunColor, cloudColor, toSun, sunSize, sunGlow, cloudCover, cloudScale;
        GLint cloudLookup, stars, snow, exposure, time, resolution;
        void find(const GlProgram& program);
    };

    void makeNoise();
    void makeDome();
    // Draws part of the dome (a range of its indices) with one program.
    void drawDome(GlLazyProgram& program, const Uniforms& u, const CameraView& view, const SceneInputs& scene, int width,
                  int height, int firstIndex, int indexCount);
    void bakeBands();
    void bakeClouds(const Vec2& drift, const GlScreenPass& screen);
    Vec2 cloudDrift(float time) const;

    // Stars and snow have a program of their own, and so has the dome below the horizon, which
    // has neither clouds nor sun and takes its colour bands per vertex: a software rasteriser
    // works out both sides of a branch, so every pixel would pay for what only some show.
    GlLazyProgram plain_, below_, starry_, cloudBake_;
    Uniforms plainUniforms_{}, belowUniforms_{}, starryUniforms_{};
    GLint bakeOrigin_ = -1, bakeReach_ = -1, bakeNoiseSize_ = -1;
    std::shared_ptr<Material> source_;
    uint64_t revision_ = 0;
    Look look_;
    GLuint noise_ = 0;  // the clouds' random lattice, made once
    GLuint bands_ = 0;  // colour by height
    GLuint domeArray_ = 0, domeVertices_ = 0, domeIndices_ = 0;
    int domeUpperIndices_ = 0, domeLowerIndices_ = 0; // the upper part's indices come first
    GlTarget clouds_;   // the clouds' noise around cloudOrigin_
    bool cloudsBaked_ = false;
    Vec2 cloudOrigin_{0};
    float cloudReach_ = 0; // half the side of the baked square, in noise lattice units
};

} // namespace engine
