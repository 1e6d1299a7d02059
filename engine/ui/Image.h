#pragma once
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

#include <memory>

namespace engine {

class Registry;

// A coloured rectangle, or a sprite tinted by `color`.
class Image : public Graphic {
public:
    std::shared_ptr<Sprite> sprite; // none: a plain quad
    bool preserveAspect = false;
    // With a sprite that has borders: the borders keep their size and the middle stretches.
    bool sliced = false;

    void draw(UiDrawList& list, const UiLayout& layout) override;
    static void registerClass(Registry& registry);
};

} // namespace engine
