/*
 * Turns immediate-mode calls into draw-list entries and answers button clicks from per-finger
 * records. beginFrame has to run before a frame's GUI calls: it empties the list and brings the
 * press and release records up to date for button to read. Rectangles come in measured from the
 * top-left corner and are flipped to a bottom-left origin as they enter the list.
 */
#include "engine/ui/Gui.h"

#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace engine {

GuiStyle GuiStyle::label() {
    GuiStyle style;
    style.wordWrap = true;
    return style;
}

GuiStyle GuiStyle::button() {
    GuiStyle style;
    style.alignment = TextAnchor::MiddleCenter;
    return style;
}

Gui& Gui::of(World& world) {
    auto* ui = world.system<UiSystem>();
    if (!ui) throw MissingReference("no UI system is installed for the immediate-mode GUI");
    return ui->immediateGui();
}

void Gui::beginFrame(World& world, Vec2 screen) {
    screen_ = screen;
    list_.clear();
    releases_.clear();
    auto* input = world.system<Input>();
    if (!input) return;
    for (const Touch& touch : input->touches()) {
        Vec2 at = toTopLeft(touch.position);
        // The press outlives this frame, so button can show it as held until the finger ends or is
        // cancelled.
        if (touch.phase == TouchPhase::Began) pressedAt_[touch.fingerId] = at;
        if (touch.phase != TouchPhase::Ended && touch.phase != TouchPhase::Canceled) continue;
        auto pressed = pressedAt_.find(touch.fingerId);
        if (pressed == pressedAt_.end()) continue;
        // A cancelled touch loses its press without leaving a release, so it cannot click.
        if (touch.phase == TouchPhase::Ended) releases_[touch.fingerId] = {pressed->second, at};
        pressedAt_.erase(pressed);
    }
}

void Gui::drawText(const ScreenRect& rect, const std::string& text, const GuiStyle& style) {
    std::shared_ptr<Font> font = style.font ? style.font : system_.defaultFont();
    if (!font) return;
    int size = style.fontSize > 0 ? style.fontSize : defaultFontSize;
    list_.addText(UiLayout{}, toBottomLeft(rect), text, *font, size, style.alignment, style.wordWrap, style.textColor);
}

void Gui::label(const ScreenRect& rect, const std::string& text, const GuiStyle& style) { drawText(rect, text, style); }

// On a screen 720 high, a box at y 10 with height 30 enters the list at 720 - 10 - 30 = 680.
void Gui::box(const ScreenRect& rect, Color color) { list_.addRect(UiLayout{}, toBottomLeft(rect), {0, 0}, {1, 1}, color, nullptr); }

bool Gui::button(const ScreenRect& rect, const std::string& text, const GuiStyle& style) {
    bool held = false;
    // Only the place where the finger went down counts here, so sliding off keeps the pressed
    // colour, while a click needs both ends inside rect.
    for (auto& [finger, at] : pressedAt_) held = held || rect.contains(at);
    bool clicked = false;
    for (auto& [finger, release] : releases_) clicked = clicked || (rect.contains(release.pressedAt) && rect.contains(release.releasedAt));
    box(rect, held ? style.pressedBackground : style.background);
    drawText(rect, text, style);
    return clicked;
}

} // namespace engine
