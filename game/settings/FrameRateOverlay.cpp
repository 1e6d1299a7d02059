/*
 * Measures a smoothed frame time and draws it as one line of text. awake decides from the stored
 * switch whether the component runs, update feeds the average, and onGUI asks the derived class's
 * look for placement and style before drawing.
 */
#include "game/settings/FrameRateOverlay.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/ui/Gui.h"
#include "game/menus/saved_state.h"

#include <cmath>
#include <cstdio>

namespace game {

void FrameRateOverlay::awake() { setEnabled(saved_state::flag(world().prefs(), saved_state::kShowFPS)); }

// Moves a tenth of the way to the newest frame time. From 0 with steady 0.02 s frames it goes
// 0.002, 0.0038 and so on, so the first rates shown are far too high and then settle.
void FrameRateOverlay::update() { deltaTime += (world().time().deltaTime() - deltaTime) * kNewestWeight; }

namespace {
constexpr size_t kLineSize = 64;
// A stopped clock gives no time per frame: the rate shown is then without bound ("inf").
void writeText(char (&line)[kLineSize], float smoothedSeconds) {
    // snprintf stays within kLineSize and ends the text with a null, which both callers rely on.
    std::snprintf(line, kLineSize, "%.1f ms (%.0f fps)", double(smoothedSeconds) * 1000.0, 1.0 / double(smoothedSeconds));
}
} // namespace

std::string FrameRateOverlay::formatText(float smoothedSeconds) {
    char line[kLineSize];
    writeText(line, smoothedSeconds);
    return line;
}

void FrameRateOverlay::onGUI() {
    engine::Gui& gui = engine::Gui::of(world());
    const engine::Vec2 screen = gui.screenSize();
    const Look shown = look(int(screen.x), int(screen.y));
    engine::GuiStyle style = engine::GuiStyle::label();
    style.alignment = shown.alignment;
    style.fontSize = shown.fontSize;
    style.textColor = shown.color;
    char line[kLineSize];
    writeText(line, deltaTime);
    text_.assign(line);
    gui.label(shown.rect, text_, style);
}

FrameRateOverlay::Look FPS::look(int screenWidth, int screenHeight) const {
    // Whole-number division: a height of 1080 gives 2160 / 30 = 72 for both band and font size.
    const int band = 2 * screenHeight / 30;
    return {{0, 0, float(screenWidth), float(band)}, band, engine::TextAnchor::UpperLeft, color};
}

FrameRateOverlay::Look FPSDisplay::look(int screenWidth, int screenHeight) const {
    // At a height of 1080 the band is 21 and the font size 36.
    return {{0, 0, float(screenWidth), float(2 * screenHeight / 100)}, 2 * screenHeight / 60,
            engine::TextAnchor::UpperCenter, engine::Color{0, 0, 0, 1}};
}

void FPS::registerClass(engine::Registry& registry) {
    registry.add<FPS>("FPS").field("deltaTime", &FPS::deltaTime).field("color", &FPS::color);
}

void FPSDisplay::registerClass(engine::Registry& registry) {
    registry.add<FPSDisplay>("FPSDisplay").field("deltaTime", &FPSDisplay::deltaTime);
}

} // namespace game
