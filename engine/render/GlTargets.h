#pragma once
#include <epoxy/gl.h>

namespace engine {

// A framebuffer drawn into: colour in a texture (sampled by later passes) or, multisampled, in a
// renderbuffer that is resolved into a texture target; optional depth (and stencil).
class GlTarget {
public:
    enum class Depth { None, Depth, DepthStencil };
    // Rg8 for an image whose two channels are all that is read: half the memory of Rgba8.
    enum class Colour { Rgba8, Rg8 };

    GlTarget() = default;
    ~GlTarget() { release(); }
    GlTarget(const GlTarget&) = delete;
    GlTarget& operator=(const GlTarget&) = delete;

    // (Re)allocates when the size, sample count or a format differs. False if the framebuffer is
    // incomplete.
    bool ensure(int width, int height, int samples, Depth depth, Colour colour = Colour::Rgba8);
    void bind() const;
    void release();

    GLuint framebuffer() const { return framebuffer_; }
    GLuint colorTexture() const { return colorTexture_; } // 0 with colour in a renderbuffer
    int width() const { return width_; }
    int height() const { return height_; }
    int samples() const { return samples_; }

private:
    GLuint framebuffer_ = 0;
    GLuint colorTexture_ = 0;
    GLuint colorBuffer_ = 0;
    GLuint depthBuffer_ = 0;
    int width_ = 0;
    int height_ = 0;
    int samples_ = 0;
    Depth depth_ = Depth::None;
    Colour colour_ = Colour::Rgba8;
};

// A depth texture the main light's shadow casters are drawn into, sampled with comparison.
class GlShadowMap {
public:
    GlShadowMap() = default;
    ~GlShadowMap() { release(); }
    GlShadowMap(const GlShadowMap&) = delete;
    GlShadowMap& operator=(const GlShadowMap&) = delete;

    bool ensure(int size);
    void release();
    GLuint framebuffer() const { return framebuffer_; }
    GLuint depthTexture() const { return depthTexture_; }
    int size() const { return size_; }

private:
    GLuint framebuffer_ = 0;
    GLuint depthTexture_ = 0;
    int size_ = 0;
};

} // namespace engine
