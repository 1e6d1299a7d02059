#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"

namespace engine {

class UiDrawList;
class UiLayout;

// A visible widget part (an image or a text). Buttons tint it, toggles show and hide it.
// Raycast targets take pointers; pointer events go to the first object from it upwards that
// handles them.
class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    // The colour a selectable applies on top of `color` (multiplied).
    void setTint(Color tint) { tint_ = tint; }
    Color tint() const { return tint_; }
    // Hidden graphics draw nothing but still take pointers (a toggle's check mark).
    void setShown(bool shown) { shown_ = shown; }
    bool shown() const { return shown_; }
    // color times tint: what is drawn.
    Color drawColor() const;

    virtual void draw(UiDrawList& list, const UiLayout& layout) = 0;

private:
    Color tint_{1, 1, 1, 1};
    bool shown_ = true;
};

} // namespace engine
