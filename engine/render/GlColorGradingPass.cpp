/*
 * Draws colour grading as one full-screen pass, and supplies the uniform group that other passes
 * use to fold the same curve into their own shaders. find() stores the locations for one linked
 * program, and set() writes the settings through them, so the two must be used with the same
 * program. The settings go to the shader as they are, without clamping.
 */
#include "engine/render/GlColorGradingPass.h"

namespace engine {

void GradingUniforms::find(const GlProgram& program) {
    exposure = program.uniform("uExposure");
    contrast = program.uniform("uContrast");
    saturation = program.uniform("uSaturation");
    gamma = program.uniform("uGamma");
    lift = program.uniform("uLift");
    gain = program.uniform("uGain");
    tint = program.uniform("uTint");
}

void GradingUniforms::set(const ColorGrading& grading) const {
    setUniform(exposure, grading.exposure);
    setUniform(contrast, grading.contrast);
    setUniform(saturation, grading.saturation);
    setUniform(gamma, grading.gamma);
    setUniform(lift, rgb(grading.lift));
    setUniform(gain, rgb(grading.gain));
    setUniform(tint, rgb(grading.tint));
}

bool GlColorGradingPass::build(const ShaderSources& shaders, std::string& error) {
    // Linked when first drawn: after a bloom the grading goes into the bloom's own last pass.
    return program_.load(shaders, "screen.vert", "color_grading.frag",
                         [this](const GlProgram& program) {
                             // Runs on linking and captures `this`, so the pass must not move
                             // after build.
                             program.setSampler("uSource", 0);
                             uniforms_.find(program);
                         },
                         error);
}

int GlColorGradingPass::drawEffect(const ColorGrading& grading, const PostSource& source, const PostTarget& target,
                                   const PostContext& context) {
    const GlProgram* program = program_.get();
    // Leaves before the target is bound, so nothing is drawn and the pass count says so.
    if (!program) return 0;
    target.bind();
    program->use();
    uniforms_.set(grading);
    GlScreenPass::bindTexture(0, source.texture);
    context.screen.draw();
    GlScreenPass::unbindTextures();
    return 1;
}

} // namespace engine
