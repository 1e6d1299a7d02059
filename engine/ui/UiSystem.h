#pragma once
#include "engine/core/MathTypes.h"
#include "engine/core/System.h"
#include "engine/ui/Gui.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiTypes.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

class Canvas;
class Font;
class GameObject;
class Graphic;
class PointerHandler;
class UiRenderer;
class World;

// Where the UI draws: the renderer's frame when a GL context exists.
class UiSurface {
public:
    virtual ~UiSurface() = default;
    virtual bool hasContext() const = 0;
    virtual int drawableWidth() const = 0;
    virtual int drawableHeight() const = 0;
    // Makes the frame the 3D renderer drew into the current target.
    virtual void bindFrameTarget() = 0;
};

// Lays out the canvases, routes pointers to widgets and draws the canvas UI and the
// immediate-mode GUI over the 3D frame (step 6). Pointer routing runs at the start of the frame,
// right after input is read, so widget handlers run before component updates.
class UiSystem : public System {
public:
    static constexpr float referenceWidth = 1280;
    static constexpr float referenceHeight = 720;
    // Screen pixels per reference unit: min(width / 1280, height / 720).
    static float canvasScale(Vec2 screen);

    explicit UiSystem(World& world);
    ~UiSystem() override;

    void setSurface(std::unique_ptr<UiSurface> surface);
    UiSurface* surface() const { return surface_.get(); }
    // The drawable size when a surface has a context, else the world's screen settings.
    Vec2 screenSize() const;
    float scale() const { return canvasScale(screenSize()); }

    // A widget's rectangle (bounds after rotation), bottom-left origin; none when the object is
    // not under an active canvas.
    std::optional<ScreenRect> screenRect(const GameObject& object) const;
    // Its centre, where a bot puts a pointer to press it; (0, 0) when it has no rectangle.
    Vec2 screenCenter(const GameObject& object) const;
    // The layout of a widget; for objects without UiRect the rectangle of the nearest parent.
    std::optional<UiLayout> layoutOf(const GameObject& object) const;

    // The topmost raycast target under a point (bottom-left pixels), or null. While a modal
    // panel is active, nothing drawn behind it is found.
    Graphic* raycast(Vec2 position) const;
    // While covered (an outside package's screen over the whole game), pointers reach no canvas
    // widget; the immediate-mode GUI, which such screens draw with, still gets them.
    void setCovered(bool covered) { covered_ = covered; }
    bool covered() const { return covered_; }

    Gui& immediateGui() { return gui_; }
    const UiDrawList& drawList() const { return drawList_; }
    UiDrawList& drawList() { return drawList_; }
    std::shared_ptr<Font> defaultFont();
    // Pictures (sprites, glyph atlases) with a GPU copy; dropped at each scene load.
    size_t texturesOnGpu() const;

    void addCanvas(Canvas& canvas);
    void removeCanvas(Canvas& canvas);

    void beginFrame(World& world) override;
    void beginGui(World& world) override;
    void gui(World& world) override;
    void sceneUnloaded(World& world) override;
    void sceneLoaded(World& world) override;

private:
    struct Press {
        std::weak_ptr<GameObject> handler;
        Vec2 pressPosition{0, 0};
    };
    const std::vector<Canvas*>& sortedCanvases() const;
    struct OrderedGraphics {
        std::vector<Graphic*> graphics; // drawing order, the topmost last
        size_t firstReachable = 0;      // where the topmost modal panel starts: pointers reach no earlier one
    };
    OrderedGraphics graphicsInOrder() const;
    void routePointers(World& world);
    void dispatch(GameObject& object, const std::function<void(PointerHandler&)>& call);
    void drawCanvases();

    World& world_;
    std::unique_ptr<UiSurface> surface_;
    std::unique_ptr<UiRenderer> renderer_;
    std::vector<Canvas*> canvases_;
    mutable std::vector<Canvas*> sorted_;          // sortedCanvases' list, kept between frames
    std::vector<const UiDrawList*> drawnLists_;    // the canvas list, then the immediate-mode one
    std::map<int, Press> presses_;
    UiDrawList drawList_;
    Gui gui_;
    bool covered_ = false;
    std::shared_ptr<Font> defaultFont_;
    bool defaultFontMissing_ = false;
};

} // namespace engine
