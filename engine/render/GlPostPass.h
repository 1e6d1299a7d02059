#pragma once
#include "engine/render/GlProgram.h"

#include <string>

namespace engine {

struct CameraView;
class PostEffect;
struct SceneInputs;
class ShaderSources;

// The image a post-effect reads: a texture of the camera's scene size.
struct PostSource {
    GLuint texture = 0;
    int width = 0;
    int height = 0;
};

// Where a post-effect draws: a framebuffer and the rectangle of it that is the camera's.
struct PostTarget {
    GLuint framebuffer = 0;
    int x = 0, y = 0, width = 0, height = 0;
    void bind() const;
};

// The full-screen triangle every pass draws with, and texture binding without feedback loops.
class GlScreenPass {
public:
    GlScreenPass();
    ~GlScreenPass();
    GlScreenPass(const GlScreenPass&) = delete;
    GlScreenPass& operator=(const GlScreenPass&) = delete;

    void draw() const;
    // Binds `texture` to texture unit `unit` for sampling.
    static void bindTexture(GLint unit, GLuint texture);
    // A texture still bound for sampling while it is drawn into is a feedback loop: undefined in
    // GL, and the software rasteriser flushes on every draw when it sees one.
    static void unbindTextures();

private:
    GLuint vertexArray_ = 0;
};

// What a pass sees of the frame besides its image.
struct PostContext {
    const CameraView& view;
    const SceneInputs& scene;
    const GlScreenPass& screen;
};

// Draws one class of post-effect. Depth test, blending and culling are off when it is called.
class GlPostPass {
public:
    virtual ~GlPostPass() = default;
    // Builds the programs (looking their uniforms up once); false with `error` set.
    virtual bool build(const ShaderSources& shaders, std::string& error) = 0;
    // Draws `effect` from `source` into `target`; returns the number of full-screen passes drawn.
    virtual int draw(const PostEffect& effect, const PostSource& source, const PostTarget& target, const PostContext& context) = 0;
    // True where this pass can also apply `next`, the effect after its own in the chain, in its
    // last full-screen pass: the image between the two is never stored, nor read again.
    virtual bool takesAlong(const PostEffect& /*next*/) const { return false; }
    // Draws `effect` and then `next` as one into `target`; the renderer calls it only where
    // takesAlong(next). Returns the number of full-screen passes drawn.
    virtual int drawWithNext(const PostEffect& /*effect*/, const PostEffect& /*next*/, const PostSource& /*source*/,
                             const PostTarget& /*target*/, const PostContext& /*context*/) {
        return 0;
    }
};

// A pass for effects of class Effect: the renderer gives it only effects of that class.
template <class Effect>
class GlPostPassFor : public GlPostPass {
public:
    int draw(const PostEffect& effect, const PostSource& source, const PostTarget& target, const PostContext& context) final {
        return drawEffect(static_cast<const Effect&>(effect), source, target, context);
    }

protected:
    virtual int drawEffect(const Effect& effect, const PostSource& source, const PostTarget& target, const PostContext& context) = 0;
};

} // namespace engine
