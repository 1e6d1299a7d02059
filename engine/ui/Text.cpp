/*
 * Draws a label by choosing a font, turning its canvas-unit size into whole screen pixels and
 * leaving wrapping and placement to UiDrawList::addText.
 */
#include "engine/ui/Text.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiSystem.h"

#include <cmath>

namespace engine {

void Text::draw(UiDrawList& list, const UiLayout& layout) {
    std::shared_ptr<Font> face = font;
    if (!face)
        if (auto* ui = world().system<UiSystem>()) face = ui->defaultFont();
    // With neither a font of its own nor a default one, the label draws nothing.
    if (!face) return;
    // Never below one pixel: fontSize 14 at scale 1.5 gives 21, at scale 0.01 it rounds to 0 and
    // becomes 1.
    int pixels = std::max(1, static_cast<int>(std::lround(fontSize * layout.scale)));
    list.addText(layout, layout.rect, text, *face, pixels, alignment, wrap, drawColor());
}

void Text::registerClass(Registry& registry) {
    registry.add<Text>("Text")
        .field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field<Color>("color", &Text::color)
        .field("alignment", &Text::alignment)
        .field("font", &Text::font)
        .field("wrap", &Text::wrap)
        .field<bool>("raycastTarget", &Text::raycastTarget);
}

} // namespace engine
