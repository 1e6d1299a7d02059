#pragma once
#include "engine/ui/UiTypes.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Font;
struct GlyphAtlas;

// A line of a text: the characters [begin, end).
struct TextSpan {
    size_t begin = 0;
    size_t end = 0;
};

struct UiVertex {
    Vec2 position; // screen pixels, bottom-left origin
    Vec2 uv;
    Vec4 color;
};

// Triangles of one texture (none: plain colour).
struct UiDrawCommand {
    std::shared_ptr<const UiTexture> texture;
    size_t firstVertex = 0;
    size_t vertexCount = 0;
};

// Everything the UI draws in a frame, back to front. Built headless too, so what would be drawn
// can be checked without a GPU.
class UiDrawList {
public:
    void clear();
    // corners: bottom-left, top-left, top-right, bottom-right. uv (0,0) is the texture's top-left.
    void addQuad(const std::array<Vec2, 4>& corners, Vec2 uvMin, Vec2 uvMax, Color color,
                 std::shared_ptr<const UiTexture> texture);
    // A straight line `width` pixels wide from a to b, and a filled triangle, in plain colour.
    void addLine(Vec2 a, Vec2 b, float width, Color color);
    void addTriangle(Vec2 a, Vec2 b, Vec2 c, Color color);
    void addRect(const UiLayout& layout, const ScreenRect& rect, Vec2 uvMin, Vec2 uvMax, Color color,
                 std::shared_ptr<const UiTexture> texture);
    // Text inside `box`, in pixels; lines wrap at words when `wrap`.
    void addText(const UiLayout& layout, const ScreenRect& box, const std::string& text, Font& font, int pixelSize,
                 TextAnchor alignment, bool wrap, Color color);

    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<UiDrawCommand>& commands() const { return commands_; }
    size_t quadCount() const { return vertices_.size() / 6; }

private:
    std::vector<UiVertex> vertices_;
    std::vector<UiDrawCommand> commands_;
    std::vector<TextSpan> lines_; // addText's wrapped lines, kept for the next label
};

// Lines of `text` at a pixel size, wrapped to maxWidth (<= 0: no wrapping).
std::vector<std::string> wrapText(const std::string& text, Font& font, int pixelSize, float maxWidth);

// The same lines as wrapText, as spans of `text` in a list the caller keeps, so a warm frame
// measures and lays out its labels without allocating.
void wrapLines(const std::string& text, const GlyphAtlas& atlas, float maxWidth, std::vector<TextSpan>& lines);

} // namespace engine
