#pragma once
#include "engine/core/FieldCodec.h"
#include "engine/core/MathTypes.h"

#include <array>
#include <glm/mat2x2.hpp>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// A rectangle in screen pixels. Which corner (x, y) names depends on the API: the canvas UI
// and pointers use the bottom-left corner with y up, the immediate-mode GUI the top-left with y down.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 center() const { return {x + width / 2, y + height / 2}; }
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

// Where text sits in its box. Scene data names it ("MiddleCenter") or gives its number 0..8.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

template <>
struct FieldCodec<TextAnchor, void> {
    static std::string typeName() { return "text anchor"; }
    static std::optional<std::string> read(const nlohmann::json& v, TextAnchor& out, LoadContext&);
};

// Pixels a widget's picture is made of; shared by sprites and glyph atlases, uploaded to the GPU
// by the UI renderer on first use.
struct UiTexture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // width * height * 4, first row at the top
    // A white picture (a glyph atlas) keeps only its alpha, width * height, with `rgba` empty:
    // a quarter of the memory here and in the driver.
    std::vector<uint8_t> coverage;
    bool coverageOnly() const { return rgba.empty() && !coverage.empty(); }
};

// A pointer (a finger or the mouse) as a widget sees it; positions bottom-left, in pixels.
struct PointerEvent {
    int fingerId = 0;
    Vec2 position{0, 0};
    Vec2 delta{0, 0};
    Vec2 pressPosition{0, 0};
};

// Maps a widget's own unrotated rectangle coordinates to screen pixels: rotation and scale
// about the pivot from the object's transform, composed with those of its parents.
struct Affine2 {
    glm::mat2 linear{1.0f};
    Vec2 offset{0, 0};
    Vec2 apply(Vec2 p) const { return linear * p + offset; }
    Affine2 then(const Affine2& outer) const { return {outer.linear * linear, outer.linear * offset + outer.offset}; }
    Affine2 inverse() const;
};

// Where a widget ended up this frame.
struct UiLayout {
    ScreenRect rect;     // screen pixels before rotation, bottom-left origin
    Affine2 toScreen;    // identity unless something above rotates or scales
    float scale = 1;     // screen pixels per reference-canvas unit
};

} // namespace engine
