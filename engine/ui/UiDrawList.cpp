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
    if (commands_.empty() || commands_.back().texture != texture)
        commands_.push_back({std::move(texture), vertices_.size(), 0});
    Vec4 c(color.r, color.g, color.b, color.a);
    // uv v runs down the texture while corner y runs up the screen.
    UiVertex bl{corners[0], {uvMin.x, uvMax.y}, c};
    UiVertex tl{corners[1], {uvMin.x, uvMin.y}, c};
    UiVertex tr{corners[2], {uvMax.x, uvMin.y}, c};
    UiVertex br{corners[3], {uvMax.x, uvMax.y}, c};
    for (const UiVertex& v : {bl, tl, tr, bl, tr, br}) vertices_.push_back(v);
    commands_.back().vertexCount += 6;
}

void UiDrawList::addLine(Vec2 a, Vec2 b, float width, Color color) {
    const Vec2 along = b - a;
    const float length = glm::length(along);
    if (length <= 0 || width <= 0) return;
    const Vec2 side = Vec2(-along.y, along.x) * (width / 2 / length);
    addQuad({a - side, a + side, b + side, b - side}, {0, 0}, {0, 0}, color, nullptr);
}

void UiDrawList::addTriangle(Vec2 a, Vec2 b, Vec2 c, Color color) { addQuad({a, b, c, c}, {0, 0}, {0, 0}, color, nullptr); }

void UiDrawList::addRect(const UiLayout& layout, const ScreenRect& r, Vec2 uvMin, Vec2 uvMax, Color color,
                         std::shared_ptr<const UiTexture> texture) {
    const Affine2& m = layout.toScreen;
    addQuad({m.apply({r.x, r.y}), m.apply({r.x, r.y + r.height}), m.apply({r.x + r.width, r.y + r.height}),
             m.apply({r.x + r.width, r.y})},
            uvMin, uvMax, color, std::move(texture));
}

std::vector<std::string> wrapText(const std::string& text, Font& font, int pixelSize, float maxWidth) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (maxWidth <= 0 || font.lineWidth(paragraph, pixelSize) <= maxWidth) {
            lines.push_back(paragraph);
        } else {
            // Greedy: add words while they fit; a word longer than the line stands alone.
            std::string line;
            size_t pos = 0;
            while (pos <= paragraph.size()) {
                size_t space = paragraph.find(' ', pos);
                std::string word = paragraph.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
                std::string candidate = line.empty() ? word : line + " " + word;
                if (!line.empty() && font.lineWidth(candidate, pixelSize) > maxWidth) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = candidate;
                }
                if (space == std::string::npos) break;
                pos = space + 1;
            }
            lines.push_back(line);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

void UiDrawList::addText(const UiLayout& layout, const ScreenRect& box, const std::string& text, Font& font,
                         int pixelSize, TextAnchor alignment, bool wrap, Color color) {
    if (text.empty()) return;
    const GlyphAtlas& atlas = font.atlas(pixelSize);
    if (atlas.glyphs.empty()) return;
    auto lines = wrapText(text, font, pixelSize, wrap ? box.width + 0.5f : 0);
    const int column = static_cast<int>(alignment) % 3;
    const int row = static_cast<int>(alignment) / 3;
    const float lineHeight = atlas.lineHeight();
    const float blockHeight = lineHeight * lines.size();
    float top = box.y + box.height;
    if (row == 1) top = box.y + (box.height + blockHeight) / 2;
    if (row == 2) top = box.y + blockHeight;
    for (size_t i = 0; i < lines.size(); ++i) {
        float width = font.lineWidth(lines[i], pixelSize);
        float x = box.x;
        if (column == 1) x = box.x + (box.width - width) / 2;
        if (column == 2) x = box.x + box.width - width;
        x = std::round(x);
        float baseline = std::round(top - atlas.ascent - lineHeight * i);
        for (uint32_t cp : decodeUtf8(lines[i])) {
            const GlyphAtlas::Glyph& g = atlas.glyph(cp);
            if (g.x1 > g.x0)
                addRect(layout, {x + g.x0, baseline - g.y1, g.x1 - g.x0, g.y1 - g.y0}, {g.u0, g.v0}, {g.u1, g.v1}, color,
                        atlas.texture);
            x += g.advance;
        }
    }
}

} // namespace engine
