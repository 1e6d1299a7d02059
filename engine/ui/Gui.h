#pragma once
#include "engine/core/MathTypes.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiTypes.h"

#include <map>
#include <memory>
#include <string>

namespace engine {

class World;
class UiSystem;

struct GuiStyle {
    TextAnchor alignment = TextAnchor::UpperLeft;
    int fontSize = 0; // pixels; 0: the default size (14)
    Color textColor{1, 1, 1, 1};
    bool wordWrap = false;
    // The box behind a button (ignored by labels).
    Color background{0.25f, 0.25f, 0.25f, 0.85f};
    Color pressedBackground{0.12f, 0.12f, 0.12f, 0.9f};
    std::shared_ptr<Font> font; // none: the default font

    static GuiStyle label();
    static GuiStyle button(); // centred text on a grey box
};

// The immediate-mode GUI, for use inside Component::onGUI(). Coordinates are screen pixels with
// the origin at the top-left corner, y down. What is drawn stays for this frame only and goes
// over the canvas UI.
class Gui {
public:
    static constexpr int defaultFontSize = 14;

    // The GUI of a world; throws MissingReference when no UI system is installed.
    static Gui& of(World& world);

    void label(const ScreenRect& rect, const std::string& text, const GuiStyle& style = GuiStyle::label());
    // True in the frame a pointer that went down inside rect goes up inside it.
    bool button(const ScreenRect& rect, const std::string& text, const GuiStyle& style = GuiStyle::button());
    void box(const ScreenRect& rect, Color color);
    Vec2 screenSize() const { return screen_; }
    // What this frame's GUI calls drew (screen pixels, bottom-left origin).
    const UiDrawList& drawList() const { return list_; }

private:
    friend class UiSystem;
    explicit Gui(UiSystem& system) : system_(system) {}
    void beginFrame(World& world, Vec2 screen);
    Vec2 toTopLeft(Vec2 bottomLeft) const { return {bottomLeft.x, screen_.y - bottomLeft.y}; }
    ScreenRect toBottomLeft(const ScreenRect& r) const { return {r.x, screen_.y - r.y - r.height, r.width, r.height}; }
    void drawText(const ScreenRect& rect, const std::string& text, const GuiStyle& style);

    UiSystem& system_;
    UiDrawList list_;
    Vec2 screen_{1280, 720};
    // Per finger: where it went down (top-left coordinates); its release this frame, if any.
    std::map<int, Vec2> pressedAt_;
    struct Release {
        Vec2 pressedAt;
        Vec2 releasedAt;
    };
    std::map<int, Release> releases_;
};

} // namespace engine
