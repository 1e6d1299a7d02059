/*
 * Draws whole frames with OpenGL: for each camera the shadow map, opaque meshes, sky, transparent
 * meshes and particles, then the image effects into that camera's rectangle of the frame.
 * beginFrame comes first, then the cameras, then endScene, which hands a plain GL state to the
 * GUI, and last the blit to the window or the read back. Each scene is drawn into a scaled target
 * of its own, and the final effect or a plain copy carries it to the frame. Several member lists
 * are scratch storage that the next pass overwrites.
 */
#include "engine/render/GlRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/geometry/MeshData.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PostEffect.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_inverse.hpp>

namespace engine {

namespace {

// Sizes the arrays in uploadLights and caps what chooseLights hands out, so the two stay in step.
constexpr int shaderLightLimit = 8;
constexpr GLint mainTextureUnit = 0;
constexpr GLint shadowTextureUnit = 1;

// Clamps to 0..1 and rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and 1.7 gives 255.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// A sprite is drawn as an octagon round its soft disc rather than a square: a quarter fewer pixels
// to shade, and the disc's fade is under 2 % of its strength beyond 0.95 of its radius, where
// the octagon's edges run. Corners in units of the sprite's half size, as a fan from the first.
constexpr float kSpriteEdge = 0.95f, kSpriteSide = 0.95f * 0.41421356f; // tan 22.5°
// The corners run round the outline in order, from (0.95, 0.39) counter-clockwise; the fan's
// triangles join neighbours, so a changed order would leave gaps or overlaps.
constexpr Vec2 kSpriteOutline[] = {{kSpriteEdge, kSpriteSide},   {kSpriteSide, kSpriteEdge},   {-kSpriteSide, kSpriteEdge},
                                   {-kSpriteEdge, kSpriteSide},  {-kSpriteEdge, -kSpriteSide}, {-kSpriteSide, -kSpriteEdge},
                                   {kSpriteSide, -kSpriteEdge},  {kSpriteEdge, -kSpriteSide}};
constexpr uint32_t kSpriteCorners = std::size(kSpriteOutline);
// A fan over n corners has n - 2 triangles: 8 corners make 6 triangles, which is 18 indices.
constexpr uint32_t kSpriteIndices = 3 * (kSpriteCorners - 2);

// Clamping finds the box's nearest point; a point inside the box clamps to itself and gives 0.
float distanceToBox(const Vec3& point, const Bounds& box) { return glm::length(point - glm::clamp(point, box.min, box.max)); }

// Hands back the object itself and not a copy, because sorting and batching compare materials by
// address. Draws without a material all share the fallback's address and can batch together.
const Material& materialOf(const MeshDraw& draw, const Material& fallback) { return draw.material ? *draw.material : fallback; }

// Packs the fog into one vector: x is the mode's number, or 0 when fog is off, then density, start
// and end.
Vec4 fogVector(const Environment& environment) {
    const FogSettings& fog = environment.fog;
    return {fog.enabled ? float(static_cast<int>(fog.mode)) : 0.0f, fog.density, fog.start, fog.end};
}

} // namespace

// A name that the program does not have gives -1, which GL ignores when the uniform is set, so the
// lit, sunlit and unlit programs can share one set of fields.
void GlRenderer::SurfaceUniforms::find(const GlProgram& p) {
    viewProjection = p.uniform("uViewProjection");
    shadowMatrix = p.uniform("uShadowMatrix");
    textureTransform = p.uniform("uTextureTransform");
    color = p.uniform("uColor");
    mainTexture = p.uniform("uMainTexture");
    emission = p.uniform("uEmission");
    shininess = p.uniform("uShininess");
    specular = p.uniform("uSpecular");
    ambient = p.uniform("uAmbient");
    cameraPosition = p.uniform("uCameraPosition");
    sunDirection = p.uniform("uSunDirection");
    sunColor = p.uniform("uSunColor");
    lightCount = p.uniform("uLightCount");
    lightPosition = p.uniform("uLightPosition");
    lightDirection = p.uniform("uLightDirection");
    lightColor = p.uniform("uLightColor");
    shadowMap = p.uniform("uShadowMap");
    shadowStrength = p.uniform("uShadowStrength");
    shadowTexel = p.uniform("uShadowTexel");
    shadowWorldTexel = p.uniform("uShadowWorldTexel");
    fogColor = p.uniform("uFogColor");
    fog = p.uniform("uFog");
}

void GlRenderer::ParticleUniforms::find(const GlProgram& p) {
    viewProjection = p.uniform("uViewProjection");
    cameraPosition = p.uniform("uCameraPosition");
    fogColor = p.uniform("uFogColor");
    fog = p.uniform("uFog");
    tint = p.uniform("uTint");
    additive = p.uniform("uAdditive");
    textured = p.uniform("uTextured");
}

// The constructor alone does not give a usable renderer. If build fails, the half-made one is
// destroyed here and the caller gets null with the reason in `error`.
std::unique_ptr<GlRenderer> GlRenderer::create(const std::string& shaderFolder, const std::string& cacheFolder, std::string& error) {
    std::unique_ptr<GlRenderer> renderer(new GlRenderer(shaderFolder, cacheFolder));
    if (!renderer->build(error)) return nullptr;
    return renderer;
}

GlRenderer::~GlRenderer() {
    glDeleteVertexArrays(1, &particleVertexArray_);
    glDeleteBuffers(1, &particleVertices_);
    glDeleteBuffers(1, &particleIndices_);
    glDeleteBuffers(1, &instanceBuffer_);
}

// Builds the programs for surfaces, shadows, sky and particles at once, and one failure stops the
// set-up. The copy program only has its files read here; its set-up function runs at the later
// link, when the uniform can be looked up.
bool GlRenderer::build(std::string& error) {
    if (!lit_.build(shaders_, "lit.vert", "lit.frag", error) || !sunlit_.build(shaders_, "lit.vert", "lit_sunlit.frag", error) ||
        !unlit_.build(shaders_, "lit.vert", "unlit.frag", error) ||
        !shadow_.build(shaders_, "shadow.vert", "shadow.frag", error) || !sky_.build(shaders_, error) ||
        !particle_.build(shaders_, "particle.vert", "particle.frag", error) ||
        !copy_.load(shaders_, "screen.vert", "copy.frag",
                    [this](const GlProgram& program) {
                        copySourceRect_ = program.uniform("uSourceRect");
                        program.setSampler("uSource", 0);
                    },
                    error))
        return false;
    litUniforms_.find(lit_);
    sunlitUniforms_.find(sunlit_);
    unlitUniforms_.find(unlit_);
    particleUniforms_.find(particle_);
    shadowViewProjection_ = shadow_.uniform("uViewProjection");
    // Sampler units are stored in the program, so setting them once holds for every later frame.
    for (const GlProgram* program : {&lit_, &sunlit_, &unlit_}) {
        program->setSampler("uMainTexture", mainTextureUnit);
        program->setSampler("uShadowMap", shadowTextureUnit);
    }
    particle_.setSampler("uMainTexture", mainTextureUnit);
    glUseProgram(0);

    screen_ = std::make_unique<GlScreenPass>();
    glGenVertexArrays(1, &particleVertexArray_);
    glGenBuffers(1, &particleVertices_);
    glGenBuffers(1, &particleIndices_);
    glGenBuffers(1, &instanceBuffer_);
    // The vertex array records the attribute layouts and the element buffer, so drawParticles only
    // has to bind it again. The array buffer binding is not recorded, which is why drawParticles
    // binds that one itself before filling it.
    glBindVertexArray(particleVertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVertices_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIndices_);
    const GLsizei stride = sizeof(ParticleVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, uv)));
    glEnableVertexAttribArray(2);
    // Normalised, so colour bytes 0 to 255 reach the shader as 0 to 1.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(ParticleVertex, color)));
    glBindVertexArray(0);

    // A small depth texture stands in until shadows are drawn, so the shadow sampler always
    // has a depth texture behind it.
    shadowMap_.ensure(16);
    defaultMaterial_ = std::make_shared<Material>(ShaderKind::Lit);
    defaultMaterial_->name = "Default-Lit";
    // GL holds an error until it is asked for, so this one check covers the set-up calls above.
    if (GLenum problem = glGetError(); problem != GL_NO_ERROR) {
        error = "GL error " + std::to_string(problem) + " while setting up the renderer";
        return false;
    }
    return true;
}

void GlRenderer::upload(const std::vector<std::shared_ptr<MeshData>>& meshes) {
    for (const std::shared_ptr<MeshData>& mesh : meshes) meshes_.get(mesh);
}

void GlRenderer::releaseUnused() {
    meshes_.sweep();
    textures_.sweep();
}

void GlRenderer::letQueuedFramesGo() {
    // Waits until the queued frames are done, so that they no longer hold the driver's memory when
    // the empty passes begin.
    glFinish();
    // A software driver keeps each pass's binned triangles until it reuses that pass's slot, and
    // it reuses the first idle one: empty passes in a row, each queued while the one before is
    // still in flight, free the slots a frame's largest passes took.
    if (!drain_.ensure(16, 16, 0, GlTarget::Depth::None)) return;
    drain_.bind();
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    for (int pass = 0; pass < 3; ++pass) {
        glClear(GL_COLOR_BUFFER_BIT);
        // The flush hands over each clear on its own; without it the driver could join the three
        // into one pass.
        glFlush();
    }
    // The small target took over the framebuffer and viewport, so the frame's own are put back.
    bindFrameTarget();
}

void GlRenderer::beginFrame(int width, int height) {
    // A sweep of both caches every 120th frame, about every two seconds at 60 frames a second.
    if (++frames_ % 120 == 0) releaseUnused();
    // Colour only: cameras draw their scenes with a depth buffer of their own, and the GUI pass
    // tests no depth.
    frameWidth_ = std::max(1, width);
    // Like the width, held at 1 or more, so a window of size 0 still gives a valid target.
    frameHeight_ = std::max(1, height);
    if (intoWindow_) frame_.release();
    else frame_.ensure(frameWidth_, frameHeight_, 0, GlTarget::Depth::None);
    bindFrameTarget();
    // The GUI pass may leave any of these changed.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0, 0, 0, 1);
    // A clear obeys the scissor and the write masks, so they had to be opened first.
    glClear(GL_COLOR_BUFFER_BIT);
    shadowReady_ = false;
    times_ = {};
    clock_.start();
}

// Draws one camera from shadow map to finished rectangle. The order is fixed: the shadow map has a
// target of its own and must be done before the scene target is bound, and the effects need the
// complete scene image.
void GlRenderer::drawCamera(const CameraView& view, const SceneInputs& scene, FrameStats& stats) {
    const QualitySettings& quality = scene.quality;
    // pixelRect holds x, y, width and height. A camera of 1920 x 1080 pixels at a renderScale of
    // 0.75 draws its scene at 1440 x 810, and a tiny one at no less than 1 x 1.
    const int width = std::max(1, int(std::lround(view.pixelRect.z * quality.renderScale)));
    const int height = std::max(1, int(std::lround(view.pixelRect.w * quality.renderScale)));
    int samples = quality.msaaSamples;

    // Each camera starts without shadows, so one that has them switched off does not use the map
    // of the camera before it.
    shadowReady_ = false;
    if (view.shadow.enabled) drawShadowMap(view, stats);
    clock_.lap(times_.shadow);
    const bool drawsSky = view.clear == ClearFlags::Sky && scene.sky && scene.sky->shader == ShaderKind::Sky;
    // Runs before the scene target is bound, so whatever target it draws into is replaced by
    // scene_.bind below.
    if (drawsSky) sky_.prepare(scene, *screen_);

    // Without multisampling the scene is drawn straight into the texture the effects sample;
    // multisampled it goes into renderbuffers, resolved (copied) into a texture after.
    if (samples > 0 && !scene_.ensure(width, height, samples, GlTarget::Depth::Depth)) samples = 0;
    if (samples > 0) resolved_.ensure(width, height, 0, GlTarget::Depth::None);
    else {
        // Also reached when the multisampled target could not be made: samples was then set to 0
        // and the scene is drawn without multisampling.
        scene_.ensure(width, height, 0, GlTarget::Depth::Depth);
        resolved_.release();
    }

    // The scene image may still be bound from an earlier camera's effects and must not be while it
    // is drawn into.
    unbindTextures();
    scene_.bind();
    glDepthMask(GL_TRUE);
    const Color& bg = view.background;
    glClearColor(bg.r, bg.g, bg.b, 1);
    switch (view.clear) {
    // The background colour is laid down for a sky camera too, and it is what shows when there is
    // no sky to draw.
    case ClearFlags::Sky:
    case ClearFlags::SolidColor: glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); break;
    // Both cases are handled alike. The scene target is reused between cameras and its old depth
    // does not belong to this view, so depth is cleared even for Nothing.
    case ClearFlags::Depth:
    case ClearFlags::Nothing: {
        // Keep what earlier cameras drew under this one's rectangle.
        const Vec4& rect = view.pixelRect;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFramebuffer());
        // The rectangle is in frame pixels and the target in scene pixels; with a renderScale
        // other than 1 the blit scales, hence the linear filter.
        glBlitFramebuffer(GLint(rect.x), GLint(rect.y), GLint(rect.x + rect.z), GLint(rect.y + rect.w), 0, 0, width, height,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        scene_.bind();
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    }
    }

    // Sets the uniforms once for both mesh passes below.
    prepareSurfaces(view, scene);
    drawMeshes(view, scene, false, stats);
    clock_.lap(times_.opaque);
    // After the opaque meshes, on the far plane: the sky is shaded only where nothing covers it.
    if (drawsSky) sky_.draw(view, scene, width, height);
    clock_.lap(times_.sky);
    // Blended surfaces mix with what is already in the image, so they have to come after the
    // opaque meshes and the sky.
    drawMeshes(view, scene, true, stats);
    drawParticles(view, scene, stats);

    if (samples > 0) {
        // A blit from a multisampled buffer merges the samples of each pixel into one colour. GL
        // requires both rectangles to be the same size for that, so scaling is left to the effects
        // or the copy.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.framebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved_.framebuffer());
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    clock_.lap(times_.transparent);
    drawEffects(view, scene, samples > 0 ? resolved_.colorTexture() : scene_.colorTexture(), width, height, stats);
    clock_.lap(times_.effects);

    ++stats.camerasDrawn;
    // These are maxima over the frame's cameras, so width and height may come from two different
    // ones.
    stats.sceneWidth = std::max(stats.sceneWidth, width);
    stats.sceneHeight = std::max(stats.sceneHeight, height);
    stats.msaaSamples = std::max(stats.msaaSamples, samples);
}

// Prepares the map for drawing and leaves its framebuffer, viewport and program set. drawShadowMap
// issues the casters' draws on top of this state, and drawCamera binds the scene target
// afterwards.
void GlRenderer::beginShadowMap(const ShadowData& shadow) {
    unbindTextures();
    glBindFramebuffer(GL_FRAMEBUFFER, shadowMap_.framebuffer());
    glViewport(0, 0, shadow.mapSize, shadow.mapSize);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Both faces cast, so open shapes (planes, quads) shadow too. The lookup's normal offset and
    // slope-scaled bias keep surfaces from shadowing themselves.
    glDisable(GL_CULL_FACE);
    glClear(GL_DEPTH_BUFFER_BIT);
    shadow_.use();
    setUniform(shadowViewProjection_, shadow.lightViewProjection);
}

// Compares the current casters, pair by pair, with the record of those last drawn. Both lists must
// be in the order drawShadowMap sorts them. If two casters of the same mesh swap places the map is
// drawn again for nothing, but it is never wrongly kept for that reason.
bool GlRenderer::shadowMapHolds(const Mat4& lightViewProjection) const {
    if (shadowDrawn_.texture != shadowMap_.depthTexture() || shadowDrawn_.size != shadowMap_.size() ||
        shadowDrawn_.lightViewProjection != lightViewProjection || shadowDrawn_.casters.size() != casters_.size())
        return false;
    for (size_t i = 0; i < casters_.size(); ++i) {
        const MeshDraw& draw = *casters_[i];
        const DrawnCaster& drawn = shadowDrawn_.casters[i];
        // The same mesh object, not merely one at the same address: a destroyed mesh's weak
        // pointer still names its own control block.
        const bool sameMesh = !drawn.mesh.owner_before(draw.mesh) && !draw.mesh.owner_before(drawn.mesh);
        if (!sameMesh || drawn.revision != draw.mesh->revision || drawn.model != draw.model) return false;
        // Two draws without instances count as having the same poses, and the revision is read
        // only where instances exist.
        const bool samePoses = !drawn.instances.owner_before(draw.instances) && !draw.instances.owner_before(drawn.instances);
        if (!samePoses || (draw.instances && drawn.instancesRevision != draw.instances->revision)) return false;
    }
    return true;
}

// Records what the map is about to hold, in the order of casters_. Revisions and model matrices
// are stored by value, so a later change to a mesh or its placement shows up as a difference.
void GlRenderer::rememberShadowCasters(const Mat4& lightViewProjection) {
    shadowDrawn_.texture = shadowMap_.depthTexture();
    shadowDrawn_.size = shadowMap_.size();
    shadowDrawn_.lightViewProjection = lightViewProjection;
    shadowDrawn_.casters.resize(casters_.size());
    for (size_t i = 0; i < casters_.size(); ++i) {
        DrawnCaster& drawn = shadowDrawn_.casters[i];
        drawn.mesh = casters_[i]->mesh;
        drawn.revision = casters_[i]->mesh->revision;
        drawn.model = casters_[i]->model;
        drawn.instances = casters_[i]->instances;
        // The 0 is only a filler, as shadowMapHolds looks at this field only for draws with
        // instances.
        drawn.instancesRevision = casters_[i]->instances ? casters_[i]->instances->revision : 0;
    }
}

// Makes the map ready for this camera, drawing it only if its contents would differ. When the map
// cannot be made it returns early with shadowReady_ still false, and lit surfaces then get a
// shadow strength of 0.
void GlRenderer::drawShadowMap(const CameraView& view, FrameStats& stats) {
    const ShadowData& shadow = view.shadow;
    if (!shadowMap_.ensure(shadow.mapSize)) return;
    casters_.clear();
    for (const MeshDraw& caster : shadow.casters.meshes)
        if (caster.castShadows && caster.mesh && caster.mesh->triangleCount() > 0) casters_.push_back(&caster);
    // Brings draws of one mesh side by side for the instanced calls below. The addresses serve
    // only for grouping; their order has no other meaning.
    std::sort(casters_.begin(), casters_.end(), [](auto* a, auto* b) { return a->mesh.get() < b->mesh.get(); });
    // Drawn again only when something in it changed: a still scene, or a paused game, keeps the map.
    const bool redraw = !shadowMapHolds(shadow.lightViewProjection);
    if (redraw) {
        beginShadowMap(shadow);
        rememberShadowCasters(shadow.lightViewProjection);
        uploadInstances(casters_);
    }
    for (size_t first = 0; redraw && first < casters_.size();) {
        // A run covers the casters that share a mesh: meshes A, A, B make two calls, for 0 up to 2
        // and for 2 up to 3.
        size_t end = first + 1;
        while (end < casters_.size() && casters_[end]->mesh == casters_[first]->mesh) ++end;
        const GpuMesh& gpu = meshes_.get(casters_[first]->mesh);
        bindInstances(gpu.vertexArray, first);
        glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, gpu.indexType, nullptr, instancesOf(first, end));
        ++stats.drawCalls;
        first = end;
    }
    // Set even when the map was kept, since prepareSurfaces reads the matrix and the texel size
    // for every camera.
    shadowMatrix_ = shadow.lightViewProjection;
    // The light's projection is orthographic on a rotation: its first row is x scaled by 1 / half the width.
    const Mat4& m = shadow.lightViewProjection;
    // Clip space is 2 units wide, and a row's length is not changed by the rotation. A light box
    // 100 units wide has a row of length 1 / 50 = 0.02, so a map of 2048 gives 2 / (0.02 * 2048),
    // about 0.049 world units per texel.
    shadowWorldTexel_ = 2.0f / (glm::length(Vec3(m[0][0], m[1][0], m[2][0])) * float(shadow.mapSize));
    shadowReady_ = true;
    stats.shadowMapSize = std::max(stats.shadowMapSize, shadow.mapSize);
}

// Sends what stays the same for all of a camera's meshes. Uniform values belong to a program, so
// the loop has to repeat them for each of the three.
void GlRenderer::prepareSurfaces(const CameraView& view, const SceneInputs& scene) {
    glActiveTexture(GL_TEXTURE0 + shadowTextureUnit);
    glBindTexture(GL_TEXTURE_2D, shadowMap_.depthTexture());
    // Unit 0 is made active again because drawMeshes binds material textures without choosing a
    // unit.
    glActiveTexture(GL_TEXTURE0 + mainTextureUnit);
    const Environment& environment = scene.environment;
    for (auto [program, u] : {std::pair{&lit_, &litUniforms_}, std::pair{&sunlit_, &sunlitUniforms_},
                              std::pair{&unlit_, &unlitUniforms_}}) {
        program->use();
        setUniform(u->viewProjection, view.viewProjection);
        setUniform(u->cameraPosition, view.position);
        setUniform(u->ambient, rgb(environment.ambient));
        setUniform(u->sunDirection, scene.sunDirection);
        setUniform(u->sunColor, scene.hasSun ? scene.sunRadiance : Vec3(0));
        setUniform(u->fogColor, environment.fog.color);
        setUniform(u->fog, fogVector(environment));
        setUniform(u->shadowMatrix, shadowMatrix_);
        // The lower limit of 1 keeps the division defined.
        setUniform(u->shadowTexel, 1.0f / float(std::max(1, shadowMap_.size())));
        setUniform(u->shadowWorldTexel, shadowWorldTexel_);
        // Shadow strength and light count start from zero; drawMeshes sets them only for lit
        // draws.
        setUniform(u->shadowStrength, 0.0f);
        setUniform(u->lightCount, 0);
    }
}

// Fills `out` with the lights that matter most to this draw, strongest first. The pointers lead
// into scene.lights, so they hold only while that list is left unchanged.
void GlRenderer::chooseLights(const MeshDraw& draw, const SceneInputs& scene, std::vector<const LightData*>& out) {
    out.clear();
    // Quality levels are brought into the shader's range: a limit of 12 becomes 8, and a negative
    // one becomes 0, which means no lights.
    const size_t limit = size_t(std::clamp(scene.quality.maxLightsPerObject, 0, shaderLightLimit));
    if (limit == 0) return;
    std::vector<std::pair<float, const LightData*>>& ranked = rankedLights_;
    ranked.clear();
    for (const LightData& light : scene.lights) {
        // A lamp turned down to nothing (a vehicle's unlit brake lights) would cost a pass of the loop for no light.
        if (light.radiance == Vec3(0)) continue;
        float score;
        if (light.type == LightType::Directional) {
            // The large factor ranks directional lights ahead of ordinary lamps: one of strength 1
            // scores 1,000,000, while a lamp of strength 50 at distance 3 scores 50 / (1 + 9) = 5.
            score = 1e6f * light.strength;
        } else {
            // Measured to the nearest point of the bounds and not to the centre, so a lamp inside
            // a large object's box has distance 0 and keeps its full strength as score.
            float distance = distanceToBox(light.position, draw.bounds);
            if (distance > light.range) continue;
            score = light.strength / (1 + distance * distance);
        }
        ranked.push_back({score, &light});
    }
    size_t keep = std::min(limit, ranked.size());
    // Only the first `keep` places need to be in order; the rest of the list is not read.
    std::partial_sort(ranked.begin(), ranked.begin() + keep, ranked.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t i = 0; i < keep; ++i) out.push_back(ranked[i].second);
}

// Packs each light into three vectors whose w components carry the range, cosOuter and the type as
// a number: 2 for directional, 1 for spot and 0 for the rest.
void GlRenderer::uploadLights(const SurfaceUniforms& u, const std::vector<const LightData*>& lights) {
    Vec4 positions[shaderLightLimit], directions[shaderLightLimit], colors[shaderLightLimit];
    int count = 0;
    for (const LightData* light : lights) {
        if (count == shaderLightLimit) break;
        positions[count] = Vec4(light->position, light->range);
        directions[count] = Vec4(light->direction, light->cosOuter);
        colors[count] = Vec4(light->radiance, float(static_cast<int>(light->type == LightType::Directional ? 2 : light->type == LightType::Spot ? 1 : 0)));
        ++count;
    }
    setUniform(u.lightCount, count);
    // With no lights the arrays keep their old contents; the count of 0 says that none of them
    // applies.
    if (count == 0) return;
    glUniform4fv(u.lightPosition, count, &positions[0].x);
    glUniform4fv(u.lightDirection, count, &directions[0].x);
    glUniform4fv(u.lightColor, count, &colors[0].x);
}

// Draws the opaque or the transparent meshes of a camera in three stages: filter and sort into
// order_, work out each draw's state into prepared_, then issue runs of alike draws. order_,
// prepared_ and the starts from uploadInstances must keep the same order, because one index is
// used for all of them.
void GlRenderer::drawMeshes(const CameraView& view, const SceneInputs& scene, bool transparent, FrameStats& stats) {
    const Material& fallback = *defaultMaterial_;
    order_.clear();
    for (const MeshDraw& draw : view.draws.meshes) {
        if (!draw.mesh || draw.mesh->triangleCount() == 0) continue;
        if ((materialOf(draw, fallback).blend != BlendMode::Opaque) == transparent) order_.push_back(&draw);
    }
    // Returns before any GL state is touched.
    if (order_.empty()) return;
    if (transparent) {
        // Far to near, so nearer glass blends over farther.
        auto distance = [&](const MeshDraw* d) { return glm::length(d->bounds.center() - view.position); };
        std::sort(order_.begin(), order_.end(), [&](auto* a, auto* b) { return distance(a) > distance(b); });
    } else {
        // Fewer state changes: group by shader, then material, then mesh.
        std::sort(order_.begin(), order_.end(), [&](const MeshDraw* a, const MeshDraw* b) {
            const Material &ma = materialOf(*a, fallback), &mb = materialOf(*b, fallback);
            if (ma.shader != mb.shader) return ma.shader < mb.shader;
            // Comparing addresses puts equal materials next to each other, which is all that is
            // wanted here.
            if (&ma != &mb) return &ma < &mb;
            return a->mesh.get() < b->mesh.get();
        });
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Transparent surfaces are tested against depth but do not write it, so a pane never hides
    // something blended that is drawn after it.
    glDepthMask(transparent ? GL_FALSE : GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Our triangles wind clockwise seen from the front.
    GLenum frontFace = GL_CW;
    glFrontFace(frontFace);
    if (transparent) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);

    // Work out each draw's lights and state first, so runs of alike draws go as one instanced draw.
    prepared_.clear();
    chosenLights_.clear();
    std::vector<const LightData*>& chosen = drawLights_;
    for (const MeshDraw* draw : order_) {
        PreparedDraw item;
        item.draw = draw;
        item.material = &materialOf(*draw, fallback);
        // A negative determinant means an odd number of mirrored axes: a scale of (-1, 1, 1) gives
        // -1 and turns the winding, while (-1, -1, 1) gives 1 and does not.
        item.mirrored = glm::determinant(glm::mat3(draw->model)) < 0;
        if (item.material->shader == ShaderKind::Lit) {
            item.shadowStrength = shadowReady_ && draw->receiveShadows ? 1.0f : 0.0f;
            chooseLights(*draw, scene, chosen);
            // Each draw's lights are a slice of chosenLights_, held as a start index and a count.
            // A pointer would not do, as the vector can move its storage while later draws add to
            // it.
            item.firstLight = chosenLights_.size();
            item.lightCount = chosen.size();
            chosenLights_.insert(chosenLights_.end(), chosen.begin(), chosen.end());
        }
        prepared_.push_back(item);
    }
    // One upload holds the poses of all runs, so it comes before the loop that draws them.
    uploadInstances(order_);

    SurfaceState& litState = litState_;
    SurfaceState& unlitState = unlitState_;
    // The remembered state has to be dropped at the start of each pass, as prepareSurfaces has set
    // shadow strength and light count anew for this camera.
    litState.reset();
    unlitState.reset();
    sunlitState_.reset();
    const GlProgram* current = nullptr;
    // Opaque stands for "none set yet": the transparent list holds no such draw, so its first one
    // sets the blend function.
    BlendMode boundBlend = BlendMode::Opaque;
    for (size_t first = 0; first < prepared_.size();) {
        size_t end = first + 1;
        while (end < prepared_.size() && sameBatch(prepared_[first], prepared_[end])) ++end;
        const PreparedDraw& item = prepared_[first];
        const Material& material = *item.material;
        const bool lit = material.shader == ShaderKind::Lit;
        // Lit draws that no lamp reaches have a program without the lamps' loop.
        const bool lamps = lit && item.lightCount > 0;
        // Program, uniforms and state are picked by the same tests and must stay matched, because
        // a uniform location of one program means nothing in another.
        const GlProgram& program = !lit ? unlit_ : lamps ? lit_ : sunlit_;
        const SurfaceUniforms& u = !lit ? unlitUniforms_ : lamps ? litUniforms_ : sunlitUniforms_;
        SurfaceState& state = !lit ? unlitState : lamps ? litState : sunlitState_;
        if (&program != current) {
            program.use();
            current = &program;
        }
        if (state.material != &material) {
            state.material = &material;
            setUniform(u.color, material.color());
            glBindTexture(GL_TEXTURE_2D, textures_.get(material.texture));
            setUniform(u.textureTransform, Vec4(material.textureScale, material.textureOffset));
            if (lit) {
                const Material::LitConstants& constants = material.lit();
                setUniform(u.emission, rgb(constants.emission));
                // Spreads glossiness evenly over powers of two: 0 gives 2^1 = 2, 0.5 gives 2^6 =
                // 64 and 1 gives 2^11 = 2048.
                setUniform(u.shininess, std::exp2(1.0f + 10.0f * std::clamp(constants.glossiness, 0.0f, 1.0f)));
                setUniform(u.specular, constants.specular);
            }
        }
        if (transparent && material.blend != boundBlend) {
            boundBlend = material.blend;
            // Additive draws add their light without dimming what lies behind; the other blend
            // modes fade the background by their alpha.
            if (boundBlend == BlendMode::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        if (lit) {
            if (item.shadowStrength != state.shadowStrength) {
                state.shadowStrength = item.shadowStrength;
                setUniform(u.shadowStrength, item.shadowStrength);
            }
            chosen.assign(chosenLights_.begin() + item.firstLight, chosenLights_.begin() + item.firstLight + item.lightCount);
            // Comparing pointers is enough, as the lights themselves do not change during the
            // pass. lightsValid forces an upload for the first draw, even when its list is empty.
            if (!state.lightsValid || chosen != state.lights) {
                uploadLights(u, chosen);
                state.lights = chosen;
                state.lightsValid = true;
            }
        }
        // A mirroring scale turns the winding around.
        GLenum wanted = item.mirrored ? GL_CCW : GL_CW;
        if (wanted != frontFace) {
            frontFace = wanted;
            glFrontFace(frontFace);
        }
        const GpuMesh& gpu = meshes_.get(item.draw->mesh);
        bindInstances(gpu.vertexArray, first);
        // One call draws the poses of the whole run, whether they come from many single draws or
        // from one draw with many instances.
        glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, gpu.indexType, nullptr, instancesOf(first, end));
        ++stats.drawCalls;
        first = end;
    }
    glBindVertexArray(0);
    // Puts back the usual winding and depth writes; with writes still off, the next depth clear
    // would do nothing.
    glFrontFace(GL_CW);
    glDepthMask(GL_TRUE);
}

// Tells whether two draws can go in one call: whatever is not read from the instance buffer must
// agree, that is material, mesh, winding, shadow strength and lights. The same lights in another
// order count as different, which costs an extra call but draws correctly.
bool GlRenderer::sameBatch(const PreparedDraw& a, const PreparedDraw& b) const {
    if (a.material != b.material || a.draw->mesh != b.draw->mesh || a.mirrored != b.mirrored) return false;
    if (a.shadowStrength != b.shadowStrength || a.lightCount != b.lightCount) return false;
    // The counts were found equal above, so the comparison stays inside both slices.
    return std::equal(chosenLights_.begin() + a.firstLight, chosenLights_.begin() + a.firstLight + a.lightCount,
                      chosenLights_.begin() + b.firstLight);
}

// Lays the poses of all draws end to end and notes where each draw's begin. Draws with 1, 3 and 1
// poses give the starts 0, 1, 4, 5; the closing entry lets instancesOf take a difference for the
// last draw too.
void GlRenderer::uploadInstances(const std::vector<const MeshDraw*>& draws) {
    instances_.clear();
    instanceStart_.clear();
    for (const MeshDraw* draw : draws) {
        instanceStart_.push_back(instances_.size());
        if (draw->instances) instances_.insert(instances_.end(), draw->instances->poses.begin(), draw->instances->poses.end());
        else instances_.push_back(InstancePose::at(draw->model));
    }
    instanceStart_.push_back(instances_.size());
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // The shadow and mesh passes fill the same buffer in turn. Giving it a new store each time
    // lets the driver keep the old one for draws still queued.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances_.size() * sizeof(InstancePose)), instances_.data(), GL_STREAM_DRAW);
}

// The end is exclusive: with starts 0, 1, 4, 5, draws 1 up to 3 have 5 - 1 = 4 instances.
GLsizei GlRenderer::instancesOf(size_t firstDraw, size_t endDraw) const {
    return GLsizei(instanceStart_[endDraw] - instanceStart_[firstDraw]);
}

// Points the mesh's instance attributes at the first pose of a run. The draw call counts instances
// from 0, so the run's start has to go into the attribute offsets, and these must be set anew for
// every run. uploadInstances must have run for the same list of draws.
void GlRenderer::bindInstances(GLuint vertexArray, size_t firstDraw) {
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const GLsizei stride = sizeof(InstancePose);
    const size_t base = instanceStart_[firstDraw] * sizeof(InstancePose);
    for (GLuint column = 0; column < 4; ++column) {
        glEnableVertexAttribArray(4 + column);
        // A 4 x 4 matrix takes one attribute location per column, here 4 to 7; column 2 starts 2 *
        // 4 * 4 = 32 bytes into the matrix.
        glVertexAttribPointer(4 + column, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(InstancePose, model) + column * 4 * sizeof(float)));
        // A divisor of 1 moves on once per instance instead of once per vertex.
        glVertexAttribDivisor(4 + column, 1);
    }
    for (GLuint column = 0; column < 3; ++column) {
        glEnableVertexAttribArray(8 + column);
        // The normal matrix is read as three columns of three packed floats at locations 8 to 10,
        // so column 2 starts 24 bytes in.
        glVertexAttribPointer(8 + column, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(InstancePose, normal) + column * 3 * sizeof(float)));
        glVertexAttribDivisor(8 + column, 1);
    }
}

// Builds camera-facing sprites on the CPU and draws each system with one call. Systems are ordered
// far to near by their own positions, so two that overlap are not sorted particle by particle
// against each other.
void GlRenderer::drawParticles(const CameraView& view, const SceneInputs& scene, FrameStats& stats) {
    if (view.draws.particles.empty()) return;
    std::vector<const ParticleSystem*>& systems = particleSystems_;
    systems.assign(view.draws.particles.begin(), view.draws.particles.end());
    auto distance = [&](const ParticleSystem* s) { return glm::length(s->transform().position() - view.position); };
    std::sort(systems.begin(), systems.end(), [&](auto* a, auto* b) { return distance(a) > distance(b); });

    // The rows of the view matrix's rotation are the camera's axes in world space. glm indexes by
    // column first, so [0][0], [1][0], [2][0] is the first row.
    const Vec3 right(view.view[0][0], view.view[1][0], view.view[2][0]);
    const Vec3 up(view.view[0][1], view.view[1][1], view.view[2][1]);
    const Vec3 forward(view.view[0][2], view.view[1][2], view.view[2][2]);
    glEnable(GL_DEPTH_TEST);
    // Sprites are hidden by nearer geometry but leave no depth, so they do not cut holes into
    // sprites drawn after them.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    particle_.use();
    const ParticleUniforms& u = particleUniforms_;
    setUniform(u.viewProjection, view.viewProjection);
    setUniform(u.cameraPosition, view.position);
    setUniform(u.fogColor, scene.environment.fog.color);
    setUniform(u.fog, fogVector(scene.environment));
    glBindVertexArray(particleVertexArray_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVertices_);

    std::vector<ParticleVertex>& vertices = particleVertexData_;
    std::vector<size_t>& order = particleOrder_;
    for (const ParticleSystem* system : systems) {
        const auto& particles = system->particles();
        if (particles.empty()) continue;
        // Room for as many as the system may hold, so a growing cloud does not grow the lists frame by frame.
        const size_t room = std::max(particles.size(), size_t(std::max(0, system->maxParticles)));
        if (order.capacity() < room) order.reserve(room);
        if (vertices.capacity() < room * kSpriteCorners) vertices.reserve(room * kSpriteCorners);
        auto depth = [&](size_t i) { return glm::dot(particles[i].position - view.position, forward); };
        // Only what shows: in front of the eye (a sprite faces the camera, so all of it lies at its
        // centre's depth) and not faded out near it.
        order.clear();
        for (size_t i = 0; i < particles.size(); ++i)
            if (depth(i) > 0 && system->cameraFade(depth(i)) > 0) order.push_back(i);
        if (order.empty()) continue;
        // Additive light sums to the same result in any order, so only the other systems pay for
        // sorting.
        if (!system->additive) std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return depth(a) > depth(b); });
        vertices.clear();
        for (size_t i : order) {
            const Particle& p = particles[i];
            Color c = system->colorAt(p);
            c.a *= system->cameraFade(depth(i));
            float half = system->sizeAt(p) * 0.5f;
            const uint8_t rgba[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
            for (const Vec2& corner : kSpriteOutline) {
                Vec3 at = p.position + (right * corner.x + up * corner.y) * half;
                // Corner units from -1 to 1 become texture coordinates from 0 to 1: 0.95 gives
                // 0.975 and -0.95 gives 0.025.
                vertices.push_back({{at.x, at.y, at.z}, {corner.x * 0.5f + 0.5f, corner.y * 0.5f + 0.5f}, {rgba[0], rgba[1], rgba[2], rgba[3]}});
            }
        }
        const size_t sprites = order.size();
        // The indices depend only on the number of sprites, so one list serves all systems and is
        // rebuilt only when one needs more room. Growing to at least double keeps such rebuilds
        // rare.
        if (room > particleIndexCapacity_) {
            particleIndexCapacity_ = std::max(room, particleIndexCapacity_ * 2);
            std::vector<uint32_t> indices;
            // Sprite q owns vertices 8q to 8q + 7, and its fan starts from the first: sprite 1
            // begins with the triangle 8, 9, 10.
            indices.reserve(particleIndexCapacity_ * kSpriteIndices);
            for (uint32_t q = 0; q < particleIndexCapacity_; ++q)
                for (uint32_t corner = 1; corner + 1 < kSpriteCorners; ++corner)
                    indices.insert(indices.end(), {kSpriteCorners * q, kSpriteCorners * q + corner, kSpriteCorners * q + corner + 1});
            // The element buffer binding is part of the bound vertex array, so this fills the
            // particles' own index buffer.
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
        }
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(ParticleVertex)), vertices.data(), GL_STREAM_DRAW);
        if (system->additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        setUniform(u.tint, system->material ? system->material->color() : Color::white());
        setUniform(u.additive, system->additive ? 1.0f : 0.0f);
        const auto& texture = system->material ? system->material->texture : nullptr;
        setUniform(u.textured, texture ? 1.0f : 0.0f);
        glBindTexture(GL_TEXTURE_2D, textures_.get(texture));
        // Uses only the front of the index list: 10 sprites read 180 indices, however many the
        // buffer holds.
        glDrawElements(GL_TRIANGLES, GLsizei(sprites * kSpriteIndices), GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Takes the scene image through the chain of active effects and puts the result into the camera's
// rectangle of the frame. The GL state set first is what GlPostPass promises its passes.
void GlRenderer::drawEffects(const CameraView& view, const SceneInputs& scene, GLuint image, int width, int height,
                             FrameStats& stats) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    activeEffects_.clear();
    // Edge smoothing, where the quality level asks for it, works on the scene image itself.
    auto add = [&](const PostEffect& effect) {
        // Effects that the quality level rules out, or that have no working pass, are dropped
        // before the chain is cut into steps, so takesAlong sees only effects that will be drawn.
        if (!effect.allowedAt(scene.quality)) return;
        if (GlPostPass* pass = passFor(effect)) activeEffects_.push_back({&effect, pass});
    };
    add(edgeSmoothing_);
    for (const PostEffect* effect : view.effects) add(*effect);

    // This rectangle is in frame pixels while the images between the steps have the scene's size,
    // so the last pass also does the scaling.
    const PostTarget cameraRect{frameFramebuffer(), GLint(view.pixelRect.x), GLint(view.pixelRect.y),
                                GLsizei(view.pixelRect.z), GLsizei(view.pixelRect.w)};
    if (activeEffects_.empty()) {
        // A shader copy, not a blit: the driver's blitter builds programs of its own, which it keeps
        // (2-3 MB more resident in the play scenes than this one program).
        cameraRect.bind();
        copy(image, {0, 0, 1, 1});
        return;
    }
    // Each step reads the image so far and draws the next, turn about into two images; the last
    // draws straight into the frame. A step is one effect, or more where the first's pass takes
    // the ones after it along.
    const PostContext context{view, scene, *screen_};
    PostSource source{image, width, height};
    // With three effects of which the first takes the second along, step 0 covers effects 0 and 1
    // and moves i to 2; step 1 covers effect 2, brings i to 3 and so draws into the frame.
    for (size_t i = 0, step = 0; i < activeEffects_.size(); ++step) {
        const PostStep& current = activeEffects_[i];
        const std::span<const PostStep> following = std::span<const PostStep>(activeEffects_).subspan(i + 1);
        // The limit keeps the span valid even if a pass reports more effects than follow it.
        const std::span<const PostStep> along = following.first(std::min(current.pass->takesAlong(following), following.size()));
        i += 1 + along.size();
        const bool last = i == activeEffects_.size();
        // Alternating keeps a step from reading the image it draws into: step 0 writes A, step 1
        // reads A and writes B, step 2 reads B and writes A.
        GlTarget& next = step % 2 == 0 ? effectA_ : effectB_;
        if (!last) next.ensure(width, height, 0, GlTarget::Depth::None);
        const PostTarget target = last ? cameraRect : PostTarget{next.framebuffer(), 0, 0, width, height};
        stats.effectPasses += along.empty() ? current.pass->draw(*current.effect, source, target, context)
                                            : current.pass->drawAlong(*current.effect, along, source, target, context);
        source.texture = next.colorTexture();
    }
}

// Finds the pass for an effect's class, making it the first time the class is met. A null result
// is stored as well, so a pass that does not build is reported once and not tried again for each
// frame.
GlPostPass* GlRenderer::passFor(const PostEffect& effect) {
    // typeid on the reference gives the effect's actual class, and the cast in GlPostPassFor
    // relies on each pass getting effects of its own class.
    const std::type_index effectClass(typeid(effect));
    for (const PostPassSlot& slot : postPasses_)
        if (slot.effectClass == effectClass) return slot.pass.get();
    std::unique_ptr<GlPostPass> pass = effect.createPass();
    std::string error;
    if (pass && !pass->build(shaders_, error)) {
        Log::error("image effect " + effect.className() + " is off: " + error);
        pass.reset();
    }
    postPasses_.push_back({effectClass, std::move(pass)});
    // The pointer stays good when the list grows, since only the owning unique_ptr moves and not
    // the pass.
    return postPasses_.back().pass.get();
}

// Draws into whatever framebuffer and viewport the caller has bound. If the program does not
// build, nothing is drawn and that area keeps what it held.
void GlRenderer::copy(GLuint texture, const Vec4& sourceRect) {
    // Linked on first use: with image effects on, the last effect draws into the frame instead.
    const GlProgram* program = copy_.get();
    if (!program) return;
    program->use();
    setUniform(copySourceRect_, sourceRect);
    GlScreenPass::bindTexture(0, texture);
    screen_->draw();
    // The image copied here is drawn into again by a later camera or frame, so it must not stay
    // bound.
    unbindTextures();
}

void GlRenderer::unbindTextures() { GlScreenPass::unbindTextures(); }

// Closes the scene part of the frame and leaves a plain state for the GUI: the whole frame as
// target, no depth test, culling or blending, GL's default winding, and no program or vertex array
// bound.
void GlRenderer::endScene() {
    clock_.lap(times_.effects);
    bindFrameTarget();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CCW);
    glUseProgram(0);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
}

// Sets the viewport as well as the framebuffer, because cameras leave the viewport at their own
// rectangle.
void GlRenderer::bindFrameTarget() {
    glBindFramebuffer(GL_FRAMEBUFFER, frameFramebuffer());
    glViewport(0, 0, frameWidth_, frameHeight_);
}

void GlRenderer::endGui() { clock_.lap(times_.ui); }

// Waiting for the GPU makes the times cover the drawing itself and not just its queueing. The wait
// stalls the frame, so nothing happens unless the clock is on.
void GlRenderer::PassClock::start() {
    if (!on) return;
    glFinish();
    last = std::chrono::steady_clock::now();
}

// Adds the time since the previous lap and starts the next one: laps 2 ms and 5 ms after the start
// add 2 and 3. Because it adds, several cameras sum into the same counters.
void GlRenderer::PassClock::lap(double& milliseconds) {
    if (!on) return;
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    milliseconds += std::chrono::duration<double, std::milli>(now - last).count();
    last = now;
}

// Copies the finished frame to the window's framebuffer, stretching it when the sizes differ. When
// the frame is drawn straight into the window there is nothing to copy.
void GlRenderer::blitToWindow(int windowWidth, int windowHeight) {
    if (intoWindow_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    bool sameSize = windowWidth == frame_.width() && windowHeight == frame_.height();
    glBlitFramebuffer(0, 0, frame_.width(), frame_.height(), 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                      sameSize ? GL_NEAREST : GL_LINEAR);
    // Makes the frame image the target for both reading and drawing again.
    glBindFramebuffer(GL_FRAMEBUFFER, frame_.framebuffer());
}

// Reads the frame back as RGBA bytes with the top row first and no padding between rows. When
// there is no frame to read it returns false with `rgba` untouched, though width and height are
// already set.
bool GlRenderer::readFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
    width = frameWidth_;
    height = frameHeight_;
    if ((!intoWindow_ && !frame_.framebuffer()) || width <= 0 || height <= 0) return false;
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frameFramebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    const size_t row = static_cast<size_t>(width) * 4;
    rgba.resize(bottomUp.size());
    // GL delivers the bottom row first, so the rows are turned over: of 3 rows, output row 0 comes
    // from row 2.
    for (int y = 0; y < height; ++y) std::copy_n(&bottomUp[(height - 1 - y) * row], row, &rgba[y * row]);
    // The frame as shown: opaque. Its alpha is whatever blending left there, which no screen shows.
    for (size_t alpha = 3; alpha < rgba.size(); alpha += 4) rgba[alpha] = 255;
    return glGetError() == GL_NO_ERROR;
}

} // namespace engine
