#pragma once
#include "engine/core/Component.h"
#include "engine/core/MathTypes.h"
#include "engine/ui/UiTypes.h"

#include <string>

namespace engine {
class Registry;
}

namespace game {

// What both frame-rate overlays share: on only while "ShowFPS" is 3 when it is created, a
// smoothed frame time (each frame weighs 0.1), and the line "33.3 ms (30 fps)" drawn by the
// immediate-mode GUI where and how the overlay says.
class FrameRateOverlay : public engine::Component {
public:
    float deltaTime = 0; // smoothed frame time, s

    static constexpr float kNewestWeight = 0.1f;

    void awake() override;
    void update() override;
    void onGUI() override;

    // "{ms with one decimal} ms ({whole fps} fps)".
    static std::string formatText(float smoothedSeconds);

    struct Look {
        engine::ScreenRect rect;
        int fontSize = 0;
        engine::TextAnchor alignment = engine::TextAnchor::UpperLeft;
        engine::Color color;
    };
    // Where and how the line is drawn on a screen of that many pixels.
    virtual Look look(int screenWidth, int screenHeight) const = 0;

private:
    std::string text_; // reused each pass
};

// The overlay at the top-left corner in a colour of the scene, 2H/30 high.
class FPS : public FrameRateOverlay {
public:
    engine::Color color{1, 1, 1, 1};

    Look look(int screenWidth, int screenHeight) const override;

    static void registerClass(engine::Registry& registry);
};

// The overlay centred at the top in black, a font 2H/60 in a band 2H/100 high.
class FPSDisplay : public FrameRateOverlay {
public:
    Look look(int screenWidth, int screenHeight) const override;

    static void registerClass(engine::Registry& registry);
};

} // namespace game
