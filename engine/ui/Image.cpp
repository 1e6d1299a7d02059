/*
 * Draws an image as one quad, or as up to nine when a sprite with borders is sliced. draw takes
 * the first case that fits: a plain colour without a texture, then slicing, then the whole sprite,
 * shrunk to its own aspect ratio if asked. Slicing therefore wins over preserveAspect.
 */
#include "engine/ui/Image.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h" // asset field bodies
#include "engine/ui/UiDrawList.h"

#include <algorithm>

namespace engine {

namespace {

void drawSliced(UiDrawList& list, const UiLayout& layout, const ScreenRect& r, const Sprite& sprite, Color color) {
    const float w = static_cast<float>(sprite.width()), h = static_cast<float>(sprite.height());
    // Borders shrink together when the rectangle is smaller than both of them.
    float left = sprite.border.x * layout.scale, bottom = sprite.border.y * layout.scale;
    float right = sprite.border.z * layout.scale, top = sprite.border.w * layout.scale;
    // The 1e-3 floor avoids a division by zero on an axis without borders, and the cap of 1 keeps
    // borders from growing. Scaled borders of 20 and 20 in a rectangle 30 wide give 0.75, so 15
    // each and no middle.
    float fit = std::min({1.0f, r.width / std::max(left + right, 1e-3f), r.height / std::max(bottom + top, 1e-3f)});
    left *= fit, right *= fit, bottom *= fit, top *= fit;
    const float xs[4] = {r.x, r.x + left, r.x + r.width - right, r.x + r.width};
    const float ys[4] = {r.y, r.y + bottom, r.y + r.height - top, r.y + r.height};
    // The texture cuts use the unscaled borders, so a shrunk corner still shows its whole part of
    // the sprite.
    const float us[4] = {0, sprite.border.x / w, 1 - sprite.border.z / w, 1};
    const float vs[4] = {1, 1 - sprite.border.y / h, sprite.border.w / h, 0}; // v runs down
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            ScreenRect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            if (cell.width <= 0 || cell.height <= 0) continue;
            // ys climbs while vs falls, so the cell's top edge takes vs[j + 1], the smaller v.
            list.addRect(layout, cell, {us[i], vs[j + 1]}, {us[i + 1], vs[j]}, color, sprite.texture);
        }
}

} // namespace

void Image::draw(UiDrawList& list, const UiLayout& layout) {
    ScreenRect r = layout.rect;
    if (!sprite || !sprite->texture) {
        list.addRect(layout, r, {0, 0}, {1, 1}, drawColor(), nullptr);
        return;
    }
    if (sliced && sprite->border != Vec4(0)) {
        drawSliced(list, layout, r, *sprite, drawColor());
        return;
    }
    if (preserveAspect && sprite->height() > 0 && r.height > 0) {
        float aspect = static_cast<float>(sprite->width()) / sprite->height();
        // The rectangle is too wide: keep its height and centre the sprite across. With a square
        // sprite, 200 by 100 becomes 100 wide, moved right by 50.
        if (r.width / r.height > aspect) {
            float w = r.height * aspect;
            r.x += (r.width - w) / 2;
            r.width = w;
        } else {
            float h = r.width / aspect;
            r.y += (r.height - h) / 2;
            r.height = h;
        }
    }
    list.addRect(layout, r, {0, 0}, {1, 1}, drawColor(), sprite->texture);
}

void Image::registerClass(Registry& registry) {
    registry.add<Image>("Image")
        .field("sprite", &Image::sprite)
        .field<Color>("color", &Image::color)
        .field<bool>("raycastTarget", &Image::raycastTarget)
        .field("preserveAspect", &Image::preserveAspect)
        .field("sliced", &Image::sliced);
}

} // namespace engine
