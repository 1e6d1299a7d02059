/*
 * Paints draw lists with one shader program and one vertex buffer, uploading each list whole and
 * then issuing one draw call per command. Textures go to the GPU when first drawn and are cached
 * by the address of their UiTexture. The cache holds only weak references, so it does not keep
 * pictures alive; GPU copies whose source is gone are deleted at the start of the next draw.
 */
#include "engine/ui/UiRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/GlShaders.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <string>

namespace engine {

namespace {

// A coverage-only texture goes up as one red byte a pixel; the shader reads it as alpha.
GLuint upload(int width, int height, const uint8_t* pixels, bool coverageOnly) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // GL assumes rows padded to four bytes by default. One-byte pixels are packed tightly, so a
    // coverage texture 5 wide would be read skewed without this.
    glPixelStorei(GL_UNPACK_ALIGNMENT, coverageOnly ? 1 : 4);
    if (coverageOnly)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Only level 0 is uploaded. GL's default minifying filter wants mipmaps, and without them the
    // texture would count as incomplete and not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

} // namespace

UiRenderer::UiRenderer(const ShaderSources& shaders) {
    std::string error;
    // A failed build is logged and leaves the vertex objects and white texture at 0, which the
    // destructor checks for.
    if (!program_.build(shaders, "ui.vert", "ui.frag", error)) {
        Log::error(error);
        return;
    }
    screenLocation_ = program_.uniform("uScreen");
    coverageLocation_ = program_.uniform("uCoverage");
    program_.setSampler("uTexture", 0);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    // Attributes 0, 1 and 2 are position, uv and colour, interleaved as in UiVertex, so a change
    // to that struct must be matched here and in the shader. The vertex array remembers vbo_ from
    // these calls, so draw can refill the buffer without describing it again.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    // Plain-colour quads sample this single white pixel, so they need no shader of their own.
    white_ = upload(1, 1, white, false);
}

UiRenderer::~UiRenderer() {
    for (auto& [key, cached] : textures_) glDeleteTextures(1, &cached.id);
    if (white_) glDeleteTextures(1, &white_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

void UiRenderer::forgetExpiredTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// The white pixel is not in the map and stays, so plain shapes can still be drawn.
void UiRenderer::forgetTextures() {
    for (const auto& [texture, cached] : textures_) glDeleteTextures(1, &cached.id);
    textures_.clear();
}

unsigned UiRenderer::textureFor(const std::shared_ptr<const UiTexture>& texture) {
    if (!texture || texture->width <= 0 || texture->height <= 0) return white_;
    auto found = textures_.find(texture.get());
    // An address can be reused by a new texture after the old one is freed. Comparing the locked
    // source tells the two apart, as an expired one locks to null.
    if (found != textures_.end() && found->second.source.lock() == texture) return found->second.id;
    // Only an entry left by another texture at this address gets here; its GPU copy goes before
    // the entry is overwritten.
    if (found != textures_.end()) glDeleteTextures(1, &found->second.id);
    const bool coverageOnly = texture->coverageOnly();
    GLuint id = upload(texture->width, texture->height, coverageOnly ? texture->coverage.data() : texture->rgba.data(), coverageOnly);
    textures_[texture.get()] = {texture, id};
    return id;
}

void UiRenderer::draw(const std::vector<const UiDrawList*>& lists, Vec2 screen) {
    if (!ready() || screen.x <= 0 || screen.y <= 0) return;
    forgetExpiredTextures();
    // Everything this pass depends on is set here, never read back from GL (in a browser each
    // query waits for the GPU process). The 3D renderer sets its own state at the start of each
    // of its passes, so nothing is restored afterwards.
    glViewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque frame buffer stays opaque. Drawing alpha 0.5
    // over 1 gives 0.5 + 0.5 = 1; weighting the source by its own alpha would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.use();
    setUniform(screenLocation_, screen);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Mirrors the value held by the uniform, so it is set only when a command differs from the one
    // before. Both must start out equal.
    bool coverage = false;
    setUniform(coverageLocation_, 0.0f);
    for (const UiDrawList* list : lists) {
        if (!list || list->vertices().empty()) continue;
        // Replaces the buffer's contents, so a list's commands must be drawn before the next list
        // is uploaded. Each list's firstVertex counts from its own start.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->vertices().size() * sizeof(UiVertex)),
                     list->vertices().data(), GL_STREAM_DRAW);
        for (const UiDrawCommand& command : list->commands()) {
            glBindTexture(GL_TEXTURE_2D, textureFor(command.texture));
            // Commands without a texture use the white pixel, which is RGBA, so they count as not
            // coverage-only.
            const bool coverageOnly = command.texture && command.texture->coverageOnly();
            if (coverageOnly != coverage) setUniform(coverageLocation_, coverageOnly ? 1.0f : 0.0f);
            coverage = coverageOnly;
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(command.firstVertex), static_cast<GLsizei>(command.vertexCount));
        }
    }
    glBindVertexArray(0);
    glUseProgram(0);
}

} // namespace engine
