#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/ui/UiTypes.h"

#include <array>
#include <optional>

namespace engine {

class GameObject;
class Registry;

// Where a widget sits inside its parent's rectangle (or the canvas). Anchors are fractions of
// the parent rectangle; the pivot is a fraction of this one; anchoredPosition (the pivot's offset
// from the anchor point) and sizeDelta (size beyond the anchors' span) are in reference-canvas
// units. The object's transform adds rotation about z and scale around the pivot.
class UiRect : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    // The rectangle before rotation and scale, in screen pixels, bottom-left origin.
    ScreenRect screenRect() const;
    // Corners after rotation and scale: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec2, 4> screenCorners() const;
    // The rectangle's size in reference-canvas units.
    Vec2 size() const;

    static void registerClass(Registry& registry);
};

// The layout of an object under an active canvas on a screen of the given size: its UiRect, or
// for an object without one, its parent's rectangle. None outside canvases.
std::optional<UiLayout> layoutFor(const GameObject& object, Vec2 screen);

} // namespace engine
