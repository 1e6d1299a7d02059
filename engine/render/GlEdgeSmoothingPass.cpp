#include "engine/render/GlEdgeSmoothingPass.h"

#include <algorithm>
#include <typeinfo>

namespace engine {

void GlEdgeSmoothingPass::SmoothingUniforms::find(const GlProgram& program) {
    program.setSampler("uSource", 0);
    sourceTexel = program.uniform("uSourceTexel");
    edgeThreshold = program.uniform("uEdgeThreshold");
    subpixel = program.uniform("uSubpixel");
}

bool GlEdgeSmoothingPass::build(const ShaderSources& shaders, std::string& error) {
    return plain_.load(shaders, "screen.vert", "edge_smoothing.frag",
                       [this](const GlProgram& program) { plainUniforms_.find(program); }, error) &&
           graded_.load(shaders, "screen.vert", "edge_smoothing_graded.frag",
                        [this](const GlProgram& program) {
                            gradedUniforms_.find(program);
                            grading_.find(program);
                        },
                        error);
}

bool GlEdgeSmoothingPass::takesAlong(const PostEffect& next) const { return typeid(next) == typeid(ColorGrading); }

int GlEdgeSmoothingPass::drawEffect(const EdgeSmoothing& smoothing, const PostSource& source, const PostTarget& target,
                                    const PostContext& context) {
    const GlProgram* program = plain_.get();
    if (!program) return 0;
    program->use();
    draw(plainUniforms_, smoothing, source, target, context);
    return 1;
}

int GlEdgeSmoothingPass::drawWithNext(const PostEffect& effect, const PostEffect& next, const PostSource& source,
                                      const PostTarget& target, const PostContext& context) {
    const GlProgram* program = graded_.get();
    if (!program) return 0;
    program->use();
    grading_.set(static_cast<const ColorGrading&>(next));
    draw(gradedUniforms_, static_cast<const EdgeSmoothing&>(effect), source, target, context);
    return 1;
}

void GlEdgeSmoothingPass::draw(const SmoothingUniforms& u, const EdgeSmoothing& smoothing, const PostSource& source,
                               const PostTarget& target, const PostContext& context) const {
    target.bind();
    setUniform(u.sourceTexel, Vec2(1.0f / float(source.width), 1.0f / float(source.height)));
    setUniform(u.edgeThreshold, std::clamp(smoothing.edgeThreshold, 0.0f, 1.0f));
    setUniform(u.subpixel, std::clamp(smoothing.subpixel, 0.0f, 1.0f));
    GlScreenPass::bindTexture(0, source.texture);
    context.screen.draw();
    GlScreenPass::unbindTextures();
}

} // namespace engine
