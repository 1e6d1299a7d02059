/*
 * Implements the plumbing that full-screen passes share: choosing the framebuffer rectangle,
 * drawing the one triangle, and attaching and detaching source images.
 */
#include "engine/render/GlPostPass.h"

namespace engine {

void PostTarget::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(x, y, width, height);
}

GlScreenPass::GlScreenPass() { glGenVertexArrays(1, &vertexArray_); }

GlScreenPass::~GlScreenPass() { glDeleteVertexArrays(1, &vertexArray_); }

void GlScreenPass::draw() const {
    // One triangle covering the target; screen.vert makes its corners from the vertex number.
    glBindVertexArray(vertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

void GlScreenPass::bindTexture(GLint unit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    glActiveTexture(GL_TEXTURE0);
}

void GlScreenPass::unbindTextures() {
    // Unit 0 comes last so that it is the active unit afterwards, the same state that bindTexture
    // leaves.
    for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
        glActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

} // namespace engine
