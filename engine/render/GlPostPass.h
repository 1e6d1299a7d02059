#pragma once
#include "engine/render/GlProgram.h"

#include <span>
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

class GlPostPass;

// An effect of a camera's chain with the pass that draws it.
struct PostStep {
    const PostEffect* effect = nullptr;
    GlPostPass* pass = nullptr;
};

// Draws one class of post-effect. Depth test, blending and culling are off when it is called.
class GlPostPass {
public:
    virtual ~GlPostPass() = default;
    // Builds the programs (looking their uniforms up once); false with `error` set.
    virtual bool build(const ShaderSources& shaders, std::string& error) = 0;
    // Draws `effect` from `source` into `target`; returns the number of full-screen passes drawn.
    virtual int draw(const PostEffect& effect, const PostSource& source, const PostTarget& target, const PostContext& context) = 0;
    // How many of `following`, the effects right after this pass's own in the chain (in order), it
    // also applies in its last full-screen pass: the images between them are never stored, nor
    // read again. None where the program that would draw them together does not build.
    virtual size_t takesAlong(std::span<const PostStep> /*following*/) { return 0; }
    // Draws `effect` and then those of `along` as one into `target`; the renderer calls it only
    // with the first takesAlong(following) of the following effects. Returns the number of
    // full-screen passes drawn.
    virtual int drawAlong(const PostEffect& /*effect*/, std::span<const PostStep> /*along*/, const PostSource& /*source*/,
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
