#include "engine/render/GlSky.h"

#include "engine/render/GlPostPass.h"
#include "engine/render/Material.h"
#include "engine/render/ViewData.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <vector>

namespace engine {

namespace {

constexpr GLint bandsUnit = 2;
constexpr GLint cloudsUnit = 3;
constexpr GLint noiseUnit = 2;
constexpr int noiseSize = 256;
// Texels of the colour bands, from straight down to straight up.
constexpr int bandTexels = 1024;
// The baked clouds: texels a side, and how far (lattice units) they may drift before a new bake.
constexpr int cloudTexels = 512;
constexpr float cloudMargin = 0.5f;
// The cloud plane seen from below: a direction maps to (x, z) / (y + cloudLift) * scale * 0.6.
constexpr float cloudLift = 0.12f;
constexpr float cloudPlaneScale = 0.6f;
// The dome: a fan from the zenith to a ring just under the horizon, low enough that the sun's glow
// (which fades out 0.02 under it) is all in the upper part; under it, rings down to the nadir in
// even steps of sqrt(-h), where the colour bands are looked up per vertex.
constexpr int domeSegments = 48;
constexpr int domeRings = 24;
constexpr float domeRingHeight = -0.03f;

uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

Vec3 directionFromAngles(float pitchDegrees, float yawDegrees) {
    float pitch = glm::radians(pitchDegrees), yaw = glm::radians(yawDegrees);
    return {std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw)};
}

void setLinearClamped(GLenum wrap) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

} // namespace

void GlSky::Look::read(const Material& sky) {
    topColor = rgb(sky.getColor("_TopColor", Color::black()));
    horizonColor = rgb(sky.getColor("_HorizonColor", Color::black()));
    groundColor = rgb(sky.getColor("_GroundColor", Color::black()));
    sunColor = rgb(sky.getColor("_SunColor", Color::black()));
    cloudColor = rgb(sky.getColor("_CloudColor", Color::black()));
    toSunWithoutLight = glm::normalize(directionFromAngles(sky.getFloat("_SunPitch", 45), sky.getFloat("_SunYaw", 0)));
    sunSize = glm::radians(sky.getFloat("_SunSize", 1.5f));
    sunGlow = sky.getFloat("_SunGlow", 0.3f);
    cloudCover = sky.getFloat("_CloudCover", 0);
    cloudSpeed = sky.getFloat("_CloudSpeed", 0.01f);
    cloudScale = sky.getFloat("_CloudScale", 1);
    stars = sky.getFloat("_Stars", 0);
    snow = sky.getFloat("_Snow", 0);
    haze = sky.getFloat("_Haze", 0);
    exposure = sky.getFloat("_Exposure", 1);
}

void GlSky::Uniforms::find(const GlProgram& p) {
    viewProjection = p.uniform("uViewProjection");
    radius = p.uniform("uRadius");
    sunColor = p.uniform("uSunColor");
    cloudColor = p.uniform("uCloudColor");
    toSun = p.uniform("uToSun");
    sunSize = p.uniform("uSunSize");
    sunGlow = p.uniform("uSunGlow");
    cloudCover = p.uniform("uCloudCover");
    cloudLookup = p.uniform("uCloudLookup");
    stars = p.uniform("uStars");
    snow = p.uniform("uSnow");
    exposure = p.uniform("uExposure");
    time = p.uniform("uTime");
    resolution = p.uniform("uResolution");
}

GlSky::~GlSky() {
    glDeleteTextures(1, &noise_);
    glDeleteTextures(1, &bands_);
    glDeleteVertexArrays(1, &domeArray_);
    glDeleteBuffers(1, &domeVertices_);
    glDeleteBuffers(1, &domeIndices_);
}

bool GlSky::build(const ShaderSources& shaders, std::string& error) {
    // Linked when a sky's look first needs them: a clear day never draws the starry dome.
    auto dome = [](Uniforms& uniforms) {
        return [&uniforms](const GlProgram& program) {
            uniforms.find(program);
            program.setSampler("uBands", bandsUnit);
            program.setSampler("uClouds", cloudsUnit);
        };
    };
    auto bake = [this](const GlProgram& program) {
        program.setSampler("uNoise", noiseUnit);
        bakeOrigin_ = program.uniform("uOrigin");
        bakeReach_ = program.uniform("uReach");
        bakeNoiseSize_ = program.uniform("uNoiseSize");
    };
    if (!plain_.load(shaders, "sky.vert", "sky.frag", dome(plainUniforms_), error) ||
        !below_.load(shaders, "sky_below.vert", "sky_below.frag", dome(belowUniforms_), error) ||
        !starry_.load(shaders, "sky.vert", "sky_starry.frag", dome(starryUniforms_), error) ||
        !cloudBake_.load(shaders, "screen.vert", "sky_clouds.frag", bake, error))
        return false;
    makeNoise();
    makeDome();
    glGenTextures(1, &bands_);
    return true;
}

void GlSky::makeDome() {
    // Directions: the zenith, the nadir, then the rings from the top one down.
    std::vector<Vec3> directions{{0, 1, 0}, {0, -1, 0}};
    const float firstStep = std::sqrt(-domeRingHeight);
    for (int ring = 0; ring < domeRings; ++ring) {
        const float step = firstStep + (1 - firstStep) * float(ring) / domeRings, height = -step * step;
        const float ringRadius = std::sqrt(1 - height * height);
        for (int i = 0; i < domeSegments; ++i) {
            const float angle = glm::two_pi<float>() * float(i) / domeSegments;
            directions.push_back({ringRadius * std::cos(angle), height, ringRadius * std::sin(angle)});
        }
    }
    auto at = [](int ring, int i) { return uint16_t(2 + ring * domeSegments + i % domeSegments); };
    // The upper fan first, then the bands between the rings and the fan to the nadir.
    std::vector<uint16_t> indices;
    for (int i = 0; i < domeSegments; ++i) indices.insert(indices.end(), {uint16_t(0), at(0, i), at(0, i + 1)});
    domeUpperIndices_ = int(indices.size());
    for (int ring = 0; ring + 1 < domeRings; ++ring)
        for (int i = 0; i < domeSegments; ++i)
            indices.insert(indices.end(), {at(ring, i), at(ring + 1, i), at(ring + 1, i + 1), at(ring, i), at(ring + 1, i + 1), at(ring, i + 1)});
    for (int i = 0; i < domeSegments; ++i) indices.insert(indices.end(), {uint16_t(1), at(domeRings - 1, i + 1), at(domeRings - 1, i)});
    domeLowerIndices_ = int(indices.size()) - domeUpperIndices_;
    glGenVertexArrays(1, &domeArray_);
    glGenBuffers(1, &domeVertices_);
    glGenBuffers(1, &domeIndices_);
    glBindVertexArray(domeArray_);
    glBindBuffer(GL_ARRAY_BUFFER, domeVertices_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(directions.size() * sizeof(Vec3)), directions.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, domeIndices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
}

void GlSky::makeNoise() {
    // A small integer hash per lattice point: the same values on every machine.
    std::vector<float> values(size_t(noiseSize) * noiseSize);
    for (size_t i = 0; i < values.size(); ++i) {
        uint32_t h = uint32_t(i) * 747796405u + 2891336453u;
        h = ((h >> ((h >> 28u) + 4u)) ^ h) * 277803737u;
        h = (h >> 22u) ^ h;
        values[i] = float(h >> 8) / float(1u << 24);
    }
    glGenTextures(1, &noise_);
    glBindTexture(GL_TEXTURE_2D, noise_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R16F, noiseSize, noiseSize, 0, GL_RED, GL_FLOAT, values.data());
    setLinearClamped(GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GlSky::bakeBands() {
    // Texel i looks at the height h = s |s|, s running -1..1 across the row: square-root steps
    // give the sharp change at the horizon the most texels.
    uint8_t texels[bandTexels * 4];
    const Look& look = look_;
    for (int i = 0; i < bandTexels; ++i) {
        const float s = (float(i) + 0.5f) / bandTexels * 2 - 1, h = s * std::abs(s);
        Vec3 colour = h >= 0 ? glm::mix(look.horizonColor, look.topColor, std::pow(h, 0.55f))
                             : glm::mix(look.horizonColor, look.groundColor, std::clamp(std::pow(-h, 0.35f) * 1.3f, 0.0f, 1.0f));
        colour = glm::mix(colour, look.horizonColor, look.haze * std::exp(-std::abs(h) * 7.0f));
        for (int c = 0; c < 3; ++c) texels[i * 4 + c] = toByte(colour[c]);
        texels[i * 4 + 3] = 255;
    }
    glBindTexture(GL_TEXTURE_2D, bands_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, bandTexels, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    setLinearClamped(GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

Vec2 GlSky::cloudDrift(float time) const { return Vec2(time * look_.cloudSpeed, time * look_.cloudSpeed * 0.4f); }

void GlSky::bakeClouds(const Vec2& drift, const GlScreenPass& screen) {
    // Every direction above the horizon lands within 1 / cloudLift of the centre of the plane.
    cloudReach_ = std::abs(look_.cloudScale) * cloudPlaneScale / cloudLift + cloudMargin;
    cloudOrigin_ = drift;
    const GlProgram* bake = cloudBake_.get();
    // Two channels: the value in two bytes (sky_clouds.frag).
    if (!bake || !clouds_.ensure(cloudTexels, cloudTexels, 0, GlTarget::Depth::None, GlTarget::Colour::Rg8)) return;
    clouds_.bind();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    bake->use();
    setUniform(bakeOrigin_, cloudOrigin_);
    setUniform(bakeReach_, cloudReach_);
    setUniform(bakeNoiseSize_, float(noiseSize));
    GlScreenPass::bindTexture(noiseUnit, noise_);
    screen.draw();
    GlScreenPass::bindTexture(noiseUnit, 0);
    cloudsBaked_ = true;
}

void GlSky::prepare(const SceneInputs& scene, const GlScreenPass& screen) {
    if (source_ != scene.sky || revision_ != scene.sky->revision()) {
        source_ = scene.sky;
        revision_ = scene.sky->revision();
        look_.read(*scene.sky);
        bakeBands();
        cloudsBaked_ = false;
    }
    if (look_.cloudCover <= 0) return;
    const Vec2 drift = cloudDrift(scene.time);
    const Vec2 drifted = glm::abs(drift - cloudOrigin_);
    if (!cloudsBaked_ || std::max(drifted.x, drifted.y) > cloudMargin) bakeClouds(drift, screen);
}

void GlSky::draw(const CameraView& view, const SceneInputs& scene, int width, int height) {
    const Look& look = look_;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // Every point of the dome on the far plane, where only what nothing covers passes the test.
    glDepthRangef(1, 1);
    GlScreenPass::bindTexture(bandsUnit, bands_);
    GlScreenPass::bindTexture(cloudsUnit, cloudsBaked_ ? clouds_.colorTexture() : 0);
    glBindVertexArray(domeArray_);
    if (look.stars > 0 || look.snow > 0) {
        drawDome(starry_, starryUniforms_, view, scene, width, height, 0, domeUpperIndices_ + domeLowerIndices_);
    } else {
        drawDome(plain_, plainUniforms_, view, scene, width, height, 0, domeUpperIndices_);
        drawDome(below_, belowUniforms_, view, scene, width, height, domeUpperIndices_, domeLowerIndices_);
    }
    glBindVertexArray(0);
    GlScreenPass::bindTexture(bandsUnit, 0);
    GlScreenPass::bindTexture(cloudsUnit, 0);
    glDepthRangef(0, 1);
    glDepthMask(GL_TRUE);
}

void GlSky::drawDome(GlLazyProgram& lazy, const Uniforms& u, const CameraView& view, const SceneInputs& scene, int width,
                     int height, int firstIndex, int indexCount) {
    const GlProgram* program = lazy.get();
    if (!program) return;
    const Look& look = look_;
    program->use();
    setUniform(u.viewProjection, view.projection * Mat4(glm::mat3(view.view)));
    // The camera's near and far planes from its projection (z and w rows); the dome lies between.
    const float a = view.projection[2][2], b = view.projection[3][2];
    const float nearPlane = -b / (a + 1), farPlane = b / (1 - a);
    setUniform(u.radius, std::sqrt(std::max(nearPlane * farPlane, 1e-6f)));
    setUniform(u.sunColor, look.sunColor);
    setUniform(u.cloudColor, look.cloudColor);
    setUniform(u.toSun, scene.hasSun ? glm::normalize(-scene.sunDirection) : look.toSunWithoutLight);
    setUniform(u.sunSize, look.sunSize);
    setUniform(u.sunGlow, look.sunGlow);
    setUniform(u.cloudCover, look.cloudCover);
    // A point of the plane to the baked texture: uv = point * x + (y, z).
    const float toUv = 0.5f / std::max(cloudReach_, 1e-6f);
    const Vec2 offset = (cloudDrift(scene.time) - cloudOrigin_) * toUv + Vec2(0.5f);
    setUniform(u.cloudLookup, Vec3(look.cloudScale * cloudPlaneScale * toUv, offset));
    setUniform(u.stars, look.stars);
    setUniform(u.snow, look.snow);
    setUniform(u.exposure, look.exposure);
    setUniform(u.time, scene.time);
    setUniform(u.resolution, Vec2(width, height));
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(size_t(firstIndex) * sizeof(uint16_t)));
}

} // namespace engine
