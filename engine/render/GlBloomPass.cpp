/*
 * Draws bloom in two stages: drawGlow leaves the blurred bright parts in a quarter-size image,
 * then a combine program adds them to the source in the target. The combine comes plain or with
 * colour grading folded in, which saves a full-screen pass when grading follows directly. Both
 * share the glow images and the final draw, but keep separate uniform locations because they are
 * separate programs. Drawing methods return the number of passes drawn, or 0 when their combine
 * program is not available.
 */
#include "engine/render/GlBloomPass.h"

#include <algorithm>
#include <typeinfo>

namespace engine {

void GlowUniforms::find(const GlProgram& program) {
    program.setSampler("uBloom", 1);
    intensity = program.uniform("uIntensity");
}

void GlowUniforms::set(const Bloom& bloom, GLuint glow) const {
    setUniform(intensity, std::max(0.0f, bloom.intensity));
    GlScreenPass::bindTexture(1, glow);
}

bool GlBloomPass::build(const ShaderSources& shaders, std::string& error) {
    // A chain has one combine or the other (grading after the bloom or not): each is linked when
    // first drawn.
    auto combine = [](GlowUniforms& glow, GradingUniforms* grading) {
        // The callback runs later and refers to members of this pass, so the pass must stay at the
        // same address after build.
        return [&glow, grading](const GlProgram& program) {
            program.setSampler("uSource", 0);
            glow.find(program);
            if (grading) grading->find(program);
        };
    };
    if (!brightPass_.build(shaders, "screen.vert", "bright_pass.frag", error) ||
        !blur_.build(shaders, "screen.vert", "blur.frag", error) ||
        !combine_.load(shaders, "screen.vert", "bloom_combine.frag", combine(glowUniforms_, nullptr), error) ||
        !combineGraded_.load(shaders, "screen.vert", "bloom_graded.frag", combine(gradedGlowUniforms_, &grading_), error))
        return false;
    brightPass_.setSampler("uSource", 0);
    blur_.setSampler("uSource", 0);
    threshold_ = brightPass_.uniform("uThreshold");
    sourceTexel_ = brightPass_.uniform("uSourceTexel");
    step_ = blur_.uniform("uStep");
    return true;
}

size_t GlBloomPass::takesAlong(std::span<const PostStep> following) {
    // Compares the exact type, so a class derived from ColorGrading is not folded in.
    const bool gradingNext = !following.empty() && typeid(*following.front().effect) == typeid(ColorGrading);
    return gradingNext && combineGraded_.get() ? 1 : 0;
}

int GlBloomPass::drawEffect(const Bloom& bloom, const PostSource& source, const PostTarget& target, const PostContext& context) {
    const GlProgram* program = combine_.get();
    if (!program) return 0;
    const int passes = drawGlow(bloom, source, context);
    // Chosen after drawGlow, which leaves the blur program in use; the uniforms set next go to
    // whichever program is current.
    program->use();
    combine(bloom, glowUniforms_, source, target, context);
    return passes + 1;
}

// Needs `along` to start with a ColorGrading step, as takesAlong checks; the casts below test
// nothing.
int GlBloomPass::drawAlong(const PostEffect& effect, std::span<const PostStep> along, const PostSource& source,
                           const PostTarget& target, const PostContext& context) {
    const Bloom& bloom = static_cast<const Bloom&>(effect);
    const GlProgram* program = combineGraded_.get();
    if (!program) return 0;
    const int passes = drawGlow(bloom, source, context);
    program->use();
    grading_.set(static_cast<const ColorGrading&>(*along.front().effect));
    combine(bloom, gradedGlowUniforms_, source, target, context);
    return passes + 1;
}

int GlBloomPass::drawGlow(const Bloom& bloom, const PostSource& source, const PostContext& context) {
    // A quarter of the size each way: a sixteenth of the pixels to blur, and each blur pass
    // reaches four source pixels per tap, so one pass there is about as wide as four at half size.
    const int glowWidth = std::max(1, source.width / 4), glowHeight = std::max(1, source.height / 4);
    glowA_.ensure(glowWidth, glowHeight, 0, GlTarget::Depth::None);
    glowB_.ensure(glowWidth, glowHeight, 0, GlTarget::Depth::None);
    // A glow image still bound from an earlier draw must not be sampled while it is being rendered
    // to, which OpenGL leaves undefined.
    GlScreenPass::unbindTextures();
    glowA_.bind();
    brightPass_.use();
    setUniform(threshold_, std::clamp(bloom.threshold, 0.0f, 0.999f));
    setUniform(sourceTexel_, Vec2(1.0f / float(source.width), 1.0f / float(source.height)));
    GlScreenPass::bindTexture(0, source.texture);
    context.screen.draw();
    blur_.use();
    // Rounds up to one pass per four: a setting of 3 gives 6 / 4 = 1 and 5 gives 8 / 4 = 2.
    // Settings of 0 or below still blur once, and those above 8 stay at 2.
    const int passes = std::clamp((bloom.blurPasses + 3) / 4, 1, 2);
    // Across from A to B, then down from B to A, so the result ends in glowA_, the image glow()
    // returns.
    for (int pass = 0; pass < passes; ++pass) {
        glowB_.bind();
        setUniform(step_, Vec2(1.0f / glowWidth, 0));
        GlScreenPass::bindTexture(0, glowA_.colorTexture());
        context.screen.draw();
        glowA_.bind();
        setUniform(step_, Vec2(0, 1.0f / glowHeight));
        GlScreenPass::bindTexture(0, glowB_.colorTexture());
        context.screen.draw();
    }
    GlScreenPass::unbindTextures();
    // One bright pass and two draws per blur pass, so 3 or 5.
    return 1 + 2 * passes;
}

// Expects drawGlow to have run and the combine program to be in use already.
void GlBloomPass::combine(const Bloom& bloom, const GlowUniforms& u, const PostSource& source, const PostTarget& target,
                          const PostContext& context) {
    target.bind();
    u.set(bloom, glow());
    GlScreenPass::bindTexture(0, source.texture);
    context.screen.draw();
    GlScreenPass::unbindTextures();
}

} // namespace engine
