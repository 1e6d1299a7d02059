#pragma once
#include "engine/core/Component.h"

namespace engine {

class Registry;

// The root of a piece of screen UI. Widgets below it lay out on the 1280 x 720 reference
// canvas, scaled to the screen by min(width / 1280, height / 720), so the whole reference area
// is always visible and the longer side gains room. The canvas covers the whole screen.
// Canvases with a higher sortingOrder draw on top and take pointers first.
class Canvas : public Component {
public:
    int sortingOrder = 0;

    static void registerClass(Registry& registry);

private:
    void joinSystems() final;
    void leaveSystems() final;
};

} // namespace engine
