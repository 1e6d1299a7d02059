/*
 * Collects a frame's UI as one vertex array plus commands that each cover a run of vertices with
 * the same texture. Every shape ends up in addQuad, which skips invisible colours and extends or
 * starts a command, so call order is paint order. Text is first split into spans by wrapLines,
 * then placed line by line and emitted as one textured rectangle per visible glyph.
 */
#include "engine/ui/UiDrawList.h"

#include "engine/ui/Font.h"

#include <cmath>

namespace engine {

void UiDrawList::clear() {
    vertices_.clear();
    commands_.clear();
}

void UiDrawList::addQuad(const std::array<Vec2, 4>& corners, Vec2 uvMin, Vec2 uvMax, Color color,
                         std::shared_ptr<const UiTexture> texture) {
    if (color.a <= 0) return;
    // Only the last command can grow, since merging further back would change what covers what.
    // Quads with textures A, A, B, A give three commands, of 12, 6 and 6 vertices.
    if (commands_.empty() || commands_.back().texture != texture)
        commands_.push_back({std::move(texture), vertices_.size(), 0});
    Vec4 c(color.r, color.g, color.b, color.a);
    // uv v runs down the texture while corner y runs up the screen.
    UiVertex bl{corners[0], {uvMin.x, uvMax.y}, c};
    UiVertex tl{corners[1], {uvMin.x, uvMin.y}, c};
    UiVertex tr{corners[2], {uvMax.x, uvMin.y}, c};
    UiVertex br{corners[3], {uvMax.x, uvMax.y}, c};
    // Two triangles sharing the diagonal from bottom-left to top-right. There is no index buffer,
    // so those two corners are stored twice; quadCount relies on six vertices per quad.
    for (const UiVertex& v : {bl, tl, tr, bl, tr, br}) vertices_.push_back(v);
    commands_.back().vertexCount += 6;
}

void UiDrawList::addLine(Vec2 a, Vec2 b, float width, Color color) {
    const Vec2 along = b - a;
    const float length = glm::length(along);
    // A line without length has no direction, and the division below would be by zero.
    if (length <= 0 || width <= 0) return;
    // The perpendicular of the line, cut to half the width. From (0,0) to (10,0) at width 4 it is
    // (0,2), so the quad spans y from -2 to 2.
    const Vec2 side = Vec2(-along.y, along.x) * (width / 2 / length);
    addQuad({a - side, a + side, b + side, b - side}, {0, 0}, {0, 0}, color, nullptr);
}

// Repeating c makes the quad's second triangle a, c, c, which has no area, so only a, b, c is
// filled.
void UiDrawList::addTriangle(Vec2 a, Vec2 b, Vec2 c, Color color) { addQuad({a, b, c, c}, {0, 0}, {0, 0}, color, nullptr); }

void UiDrawList::addRect(const UiLayout& layout, const ScreenRect& r, Vec2 uvMin, Vec2 uvMax, Color color,
                         std::shared_ptr<const UiTexture> texture) {
    const Affine2& m = layout.toScreen;
    // Each corner is transformed by itself, so a rotated layout gives a rotated quad and not its
    // bounding box.
    addQuad({m.apply({r.x, r.y}), m.apply({r.x, r.y + r.height}), m.apply({r.x + r.width, r.y + r.height}),
             m.apply({r.x + r.width, r.y})},
            uvMin, uvMax, color, std::move(texture));
}

namespace {

// The width of text[begin, end) in the atlas's pixels: the advances add up.
float spanWidth(const std::string& text, size_t begin, size_t end, const GlyphAtlas& atlas) {
    float width = 0;
    // nextCodePoint moves i past the character it reads, which is why the loop has no step of its
    // own.
    for (size_t i = begin; i < end;) width += atlas.advance(nextCodePoint(text, i));
    return width;
}

} // namespace

void wrapLines(const std::string& text, const GlyphAtlas& atlas, float maxWidth, std::vector<TextSpan>& lines) {
    lines.clear();
    const float space = atlas.advance(' ');
    size_t start = 0;
    for (;;) {
        const size_t found = text.find('\n', start);
        const size_t end = found == std::string::npos ? text.size() : found;
        // A paragraph that fits, or any when wrapping is off, is one span. An empty one gives an
        // empty span, so blank lines keep their height.
        if (maxWidth <= 0 || spanWidth(text, start, end, atlas) <= maxWidth) {
            lines.push_back({start, end});
        } else {
            // Greedy: add words while they fit; a word longer than the line stands alone. A line
            // that is still empty takes the next word without the space before it.
            TextSpan line{start, start};
            float lineWidth = 0;
            for (size_t pos = start;;) {
                const size_t gap = text.find(' ', pos);
                // A space found beyond this paragraph belongs to a later one, so the word stops at
                // the paragraph's end.
                const size_t wordEnd = gap == std::string::npos || gap > end ? end : gap;
                const float wordWidth = spanWidth(text, pos, wordEnd, atlas);
                const bool empty = line.end == line.begin;
                // With maxWidth 50, a space of 5 and words of 20, 20 and 30, the first two make
                // 45; the third would make 80 and starts a new line.
                if (!empty && lineWidth + space + wordWidth > maxWidth) {
                    lines.push_back(line);
                    line = {pos, wordEnd};
                    lineWidth = wordWidth;
                } else if (empty) {
                    line = {pos, wordEnd};
                    lineWidth = wordWidth;
                } else {
                    line.end = wordEnd;
                    lineWidth += space + wordWidth;
                }
                if (wordEnd == end) break;
                // Steps over the space, so at a break it belongs to neither line.
                pos = wordEnd + 1;
            }
            lines.push_back(line);
        }
        // Text that ends in a newline comes round once more and gets a last, empty line.
        if (found == std::string::npos) break;
        start = found + 1;
    }
}

std::vector<std::string> wrapText(const std::string& text, Font& font, int pixelSize, float maxWidth) {
    std::vector<TextSpan> spans;
    wrapLines(text, font.atlas(pixelSize), maxWidth, spans);
    std::vector<std::string> lines;
    for (const TextSpan& span : spans) lines.push_back(text.substr(span.begin, span.end - span.begin));
    return lines;
}

void UiDrawList::addText(const UiLayout& layout, const ScreenRect& box, const std::string& text, Font& font,
                         int pixelSize, TextAnchor alignment, bool wrap, Color color) {
    if (text.empty()) return;
    const GlyphAtlas& atlas = font.atlas(pixelSize);
    if (atlas.glyphs.empty()) return;
    // The half pixel of slack keeps a line exactly as wide as the box from wrapping through float
    // error. A width of 0 turns wrapping off, but newlines still break.
    wrapLines(text, atlas, wrap ? box.width + 0.5f : 0, lines_);
    // The anchors count row by row, three to a row: value 5 gives column 2 and row 1,
    // right-aligned at middle height.
    const int column = static_cast<int>(alignment) % 3;
    const int row = static_cast<int>(alignment) / 3;
    const float lineHeight = atlas.lineHeight();
    const float blockHeight = lineHeight * lines_.size();
    // Top edge of the block, with y running up. A 40 high block in a box at y 100 and 60 high
    // starts at 160, 150 or 140 for rows 0, 1 and 2.
    float top = box.y + box.height;
    if (row == 1) top = box.y + (box.height + blockHeight) / 2;
    if (row == 2) top = box.y + blockHeight;
    for (size_t line = 0; line < lines_.size(); ++line) {
        const TextSpan span = lines_[line];
        const float width = spanWidth(text, span.begin, span.end, atlas);
        float x = box.x;
        if (column == 1) x = box.x + (box.width - width) / 2;
        if (column == 2) x = box.x + box.width - width;
        // Start and baseline are rounded to whole pixels, before the layout's transform, so that
        // glyph pixels line up with screen pixels.
        x = std::round(x);
        const float baseline = std::round(top - atlas.ascent - lineHeight * line);
        for (size_t i = span.begin; i < span.end;) {
            const GlyphAtlas::Glyph& g = atlas.glyph(nextCodePoint(text, i));
            // Glyphs without a width, such as a space, draw nothing but still move x on.
            if (g.x1 > g.x0)
                addRect(layout, {x + g.x0, baseline - g.y1, g.x1 - g.x0, g.y1 - g.y0}, {g.u0, g.v0}, {g.u1, g.v1}, color,
                        atlas.texture);
            x += g.advance;
        }
    }
}

} // namespace engine
