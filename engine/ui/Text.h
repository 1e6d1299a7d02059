#pragma once
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTypes.h"

#include <memory>
#include <string>

namespace engine {

class Registry;

// A text label in its rectangle. fontSize is in reference-canvas units; lines wrap at word
// boundaries to the rectangle's width and may run past its top or bottom.
class Text : public Graphic {
public:
    Text() { color = {0.196f, 0.196f, 0.196f, 1}; }

    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    std::shared_ptr<Font> font; // none: the default font
    bool wrap = true;

    void draw(UiDrawList& list, const UiLayout& layout) override;
    static void registerClass(Registry& registry);
};

} // namespace engine
