/*
 * Allocates the framebuffers that passes draw into: general targets with colour and optional
 * depth, and a depth-only map for shadow lookups. Callers run ensure before use; it keeps the
 * existing GL objects while the request matches the stored one and otherwise releases and rebuilds
 * them. A non-zero framebuffer_ marks a target as allocated, and the destructors go through
 * release, so the GL context must still be current when a target dies.
 */
#include "engine/render/GlTargets.h"

#include <algorithm>

namespace engine {

bool GlTarget::ensure(int width, int height, int samples, Depth depth, Colour colour) {
    // Clamping comes before the comparison, so a 0 by 0 request becomes 1 by 1 and matches the
    // stored size next time instead of reallocating.
    width = std::max(1, width);
    height = std::max(1, height);
    if (framebuffer_ && width == width_ && height == height_ && samples == samples_ && depth == depth_ && colour == colour_)
        return true;
    // Must run before the new values are stored, because release zeroes the size and sample count.
    release();
    width_ = width;
    height_ = height;
    samples_ = samples;
    depth_ = depth;
    colour_ = colour;
    const GLenum internalFormat = colour == Colour::Rg8 ? GL_RG8 : GL_RGBA8;
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // Multisampled colour goes into a renderbuffer and leaves colorTexture_ at 0; a sample count
    // of 0 takes the texture path.
    if (samples > 0) {
        glGenRenderbuffers(1, &colorBuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internalFormat, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
    } else {
        glGenTextures(1, &colorTexture_);
        glBindTexture(GL_TEXTURE_2D, colorTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, colour == Colour::Rg8 ? GL_RG : GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        // GL's default minifying filter expects mipmaps, and with level 0 alone the texture would
        // be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture_, 0);
    }
    if (depth != Depth::None) {
        GLenum format = depth == Depth::DepthStencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
        GLenum attachment = depth == Depth::DepthStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        glGenRenderbuffers(1, &depthBuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
        // Depth takes the same sample count as colour, since attachments with differing counts
        // make the framebuffer incomplete.
        if (samples > 0) glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
        else glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depthBuffer_);
    }
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void GlTarget::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // The viewport is not part of framebuffer state, so it has to follow each switch of target.
    glViewport(0, 0, width_, height_);
}

void GlTarget::release() {
    if (colorTexture_) glDeleteTextures(1, &colorTexture_);
    if (colorBuffer_) glDeleteRenderbuffers(1, &colorBuffer_);
    if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    // Zeroed names make a second release do nothing and force the next ensure to allocate, even
    // for an unchanged request.
    colorTexture_ = colorBuffer_ = depthBuffer_ = framebuffer_ = 0;
    width_ = height_ = samples_ = 0;
}

bool GlShadowMap::ensure(int size) {
    if (framebuffer_ && size == size_) return true;
    release();
    size_ = size;
    glGenTextures(1, &depthTexture_);
    glBindTexture(GL_TEXTURE_2D, depthTexture_);
    // 16 bits: the light's depth range is a few hundred metres at most, so a step is a few
    // millimetres, well under the lookup's bias of half a texel (10 cm and more); half the memory
    // of a 24-bit map, which a software driver keeps in 32.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A lookup returns the result of comparing its reference depth with the stored one: against a
    // stored 0.5, a reference of 0.4 passes and 0.6 fails.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture_, 0);
    // Depth only: no colour buffer is drawn or read.
    GLenum none = GL_NONE;
    // Draw and read buffer choices are kept per framebuffer, so they are set once here while this
    // one is bound.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void GlShadowMap::release() {
    if (depthTexture_) glDeleteTextures(1, &depthTexture_);
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    depthTexture_ = framebuffer_ = 0;
    size_ = 0;
}

} // namespace engine
