/*
 * Draws edge smoothing in one full-screen pass that can also take in the bloom combine and the
 * colour grading following it in the chain. alongOf works out which of those steps can join, and
 * the answer picks one of four shader variants. takesAlong reports how many steps join, and
 * drawAlong repeats the same matching on the steps it is given. Both drawing routes end in draw,
 * which borrows the bloom's own pass to make the glow.
 */
#include "engine/render/GlEdgeSmoothingPass.h"

#include <algorithm>
#include <typeinfo>

namespace engine {

void GlEdgeSmoothingPass::Variant::find(const GlProgram& linked) {
    linked.setSampler("uSource", 0);
    sourceTexel = linked.uniform("uSourceTexel");
    edgeThreshold = linked.uniform("uEdgeThreshold");
    subpixel = linked.uniform("uSubpixel");
    // Both groups are looked up for each variant; draw sets a group only when its effect has come
    // along.
    glow.find(linked);
    grading.find(linked);
}

bool GlEdgeSmoothingPass::build(const ShaderSources& shaders, std::string& error) {
    // The order must agree with the index from Along::variant(), by which draw picks a program.
    static constexpr const char* files[] = {"edge_smoothing.frag", "edge_smoothing_graded.frag", "edge_smoothing_bloom.frag",
                                            "edge_smoothing_bloom_graded.frag"};
    for (size_t i = 0; i < variants_.size(); ++i) {
        Variant& variant = variants_[i];
        if (!variant.program.load(shaders, "screen.vert", files[i], [&variant](const GlProgram& linked) { variant.find(linked); },
                                  error))
            return false;
    }
    return true;
}

GlEdgeSmoothingPass::Along GlEdgeSmoothingPass::alongOf(std::span<const PostStep> following) {
    // In chain order: the bloom's combine goes before the grading.
    Along along;
    // Bloom then grading gives a count of 2. Grading then bloom gives 1, with the bloom left out,
    // because the order of effects must hold.
    if (along.count < following.size() && typeid(*following[along.count].effect) == typeid(Bloom)) {
        along.bloom = static_cast<const Bloom*>(following[along.count].effect);
        // Bloom::createPass makes a GlBloomPass, and the exact type test keeps out derived effects
        // that might create another pass.
        along.bloomPass = static_cast<GlBloomPass*>(following[along.count].pass);
        ++along.count;
    }
    if (along.count < following.size() && typeid(*following[along.count].effect) == typeid(ColorGrading)) {
        along.grading = static_cast<const ColorGrading*>(following[along.count].effect);
        ++along.count;
    }
    return along;
}

size_t GlEdgeSmoothingPass::takesAlong(std::span<const PostStep> following) {
    const Along along = alongOf(following);
    // Takes nothing when the combined program is not available, so no step is claimed that draw
    // could not carry out.
    return along.count > 0 && variants_[along.variant()].program.get() ? along.count : 0;
}

int GlEdgeSmoothingPass::drawEffect(const EdgeSmoothing& smoothing, const PostSource& source, const PostTarget& target,
                                    const PostContext& context) {
    return draw(smoothing, Along{}, source, target, context);
}

int GlEdgeSmoothingPass::drawAlong(const PostEffect& effect, std::span<const PostStep> along, const PostSource& source,
                                   const PostTarget& target, const PostContext& context) {
    return draw(static_cast<const EdgeSmoothing&>(effect), alongOf(along), source, target, context);
}

int GlEdgeSmoothingPass::draw(const EdgeSmoothing& smoothing, const Along& along, const PostSource& source,
                              const PostTarget& target, const PostContext& context) {
    Variant& variant = variants_[along.variant()];
    const GlProgram* program = variant.program.get();
    // Checked before the glow, so a missing program costs no blur passes.
    if (!program) return 0;
    // The glow first, from the scene image as it came: it goes through quarter-size images of the
    // bloom pass's own, never a full-size one.
    const int glowPasses = along.bloom ? along.bloomPass->drawGlow(*along.bloom, source, context) : 0;
    // Target and program are set after drawGlow, since it binds its own images and programs.
    target.bind();
    program->use();
    setUniform(variant.sourceTexel, Vec2(1.0f / float(source.width), 1.0f / float(source.height)));
    setUniform(variant.edgeThreshold, std::clamp(smoothing.edgeThreshold, 0.0f, 1.0f));
    setUniform(variant.subpixel, std::clamp(smoothing.subpixel, 0.0f, 1.0f));
    // glow() holds this frame's image only because drawGlow ran above.
    if (along.bloom) variant.glow.set(*along.bloom, along.bloomPass->glow());
    if (along.grading) variant.grading.set(*along.grading);
    GlScreenPass::bindTexture(0, source.texture);
    context.screen.draw();
    GlScreenPass::unbindTextures();
    // With blurPasses at 3 the glow takes 3 passes, so the total is 4; without bloom it is 1.
    return glowPasses + 1;
}

} // namespace engine
