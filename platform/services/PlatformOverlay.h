#pragma once
#include "engine/core/System.h"
#include "engine/ui/UiTypes.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {
class Gui;
class World;
}

namespace platform {

// Something an outside package puts on the screen over the game: a banner strip, a full-screen
// advert, a leaderboard screen, a short notice.
class OverlayLayer {
public:
    virtual ~OverlayLayer() = default;
    // Once per GUI pass, over every scene, in screen pixels (top-left origin).
    virtual void draw(engine::Gui& gui) = 0;
    // Real seconds since the last frame, whatever the game's time scale.
    virtual void tick(float) {}
    virtual bool finished() const { return false; }
    // A full-screen advert silences the game while it is open.
    virtual bool holdsSound() const { return false; }
    // A screen over the whole game takes every pointer from the game's own widgets.
    virtual bool coversScreen() const { return false; }
    // Escape, a phone's back key, went down while this is the topmost screen over the game.
    virtual void back() {}
};

// Where every full-screen panel of the packages has its close button (top-left origin).
engine::ScreenRect overlayCloseButton(engine::Vec2 screen);

// The packages' own screen: draws their layers after the scene's UI, fires their timed
// events on the game loop (real time, so a paused game does not stop an advert loading)
// and silences the game while a layer asks for it. It lives as long as the world, across
// every scene load.
class PlatformOverlay : public engine::System {
public:
    explicit PlatformOverlay(engine::World& world) : world_(world) {}
    // The overlay of `world`, installed on first use.
    static PlatformOverlay& of(engine::World& world);

    void add(std::shared_ptr<OverlayLayer> layer);
    void remove(const OverlayLayer* layer);
    // Calls `action` once `seconds` of real time have passed, at the end of a frame.
    void after(float seconds, std::function<void()> action);
    const std::vector<std::shared_ptr<OverlayLayer>>& layers() const { return layers_; }

    void beginGui(engine::World& world) override;
    void endFrame(engine::World& world) override;

private:
    // Silences the game and covers its widgets and keys while a layer asks for it.
    void applyLayerState();
    // Hands Escape to the topmost covering layer; the game under it never sees the key.
    void passBackKey(engine::World& world);

    struct Timer {
        double due = 0;
        std::function<void()> action;
    };
    engine::World& world_;
    std::vector<std::shared_ptr<OverlayLayer>> layers_;
    std::vector<Timer> timers_;
    double clock_ = 0;
};

} // namespace platform
