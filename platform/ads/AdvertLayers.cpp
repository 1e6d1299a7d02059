/*
 * Draws the adverts that lie over the game and runs their clocks. tick adds up the time shown,
 * from which the banner decides when to change its advert and the full-screen layer decides when
 * it may close and when its video has ended. onPlayedToEnd fires from tick and onClosed from
 * close(), which the on-screen button and the back key share. Once closed, the full-screen layer
 * neither ticks nor draws, and finished() reports it as done.
 */
#include "platform/ads/AdvertLayers.h"

#include "engine/ui/Gui.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr float kBannerRotateSeconds = 15;

engine::GuiStyle textStyle(int size, engine::TextAnchor alignment, engine::Color color = engine::Color::white()) {
    engine::GuiStyle style = engine::GuiStyle::label();
    style.fontSize = size;
    style.alignment = alignment;
    style.textColor = color;
    return style;
}

engine::Color darker(engine::Color c, float factor) { return {c.r * factor, c.g * factor, c.b * factor, c.a}; }

} // namespace

// Takes an advert from the rotation at once, so advert_ is never null. It points into the list
// held by adverts, which must outlive this layer.
BannerLayer::BannerLayer(HouseAdverts& adverts, BannerPosition position)
    : adverts_(adverts), advert_(&adverts.next()), position_(position) {}

engine::ScreenRect BannerLayer::rect(engine::Vec2 screen) const {
    // 320 × 50 at 1.5 pixels a unit on a screen 720 high, scaled to this one.
    const float scale = screen.y / 480.0f;
    // At 1280 × 720 the scale is 1.5 and the strip 480 × 75, starting at x = 400. At 600 × 960 the
    // scale is 2, so the 640 wanted is cut to 600 while the height stays 100.
    const float width = std::min(screen.x, 320 * scale), height = 50 * scale;
    const float y = position_ == BannerPosition::Top ? 0 : screen.y - height;
    return {(screen.x - width) / 2, y, width, height};
}

void BannerLayer::tick(float dt) {
    shownFor_ += dt;
    if (shownFor_ < kBannerRotateSeconds) return;
    // The excess over the interval is dropped, so even a very long frame moves on by one advert
    // only.
    shownFor_ = 0;
    advert_ = &adverts_.next();
}

void BannerLayer::draw(engine::Gui& gui) {
    const engine::ScreenRect strip = rect(gui.screenSize());
    gui.box(strip, darker(advert_->color, 0.6f));
    gui.box({strip.x + 4, strip.y + 4, strip.width - 8, strip.height - 8}, advert_->color);
    // A strip 75 high gives 22 for the title (22.5 cut down) and 14 for the line below, which
    // never goes under 10.
    const int size = static_cast<int>(strip.height * 0.3f);
    gui.label({strip.x + 12, strip.y + 6, strip.width - 24, strip.height * 0.45f}, advert_->title,
              textStyle(size, engine::TextAnchor::MiddleLeft));
    gui.label({strip.x + 12, strip.y + strip.height * 0.5f, strip.width - 24, strip.height * 0.45f}, advert_->line,
              textStyle(std::max(10, size * 2 / 3), engine::TextAnchor::MiddleLeft));
    gui.label({strip.x + strip.width - 60, strip.y + 4, 54, 16}, "Ad", textStyle(12, engine::TextAnchor::UpperRight));
}

FullScreenAdvertLayer::FullScreenAdvertLayer(Setup setup) : setup_(std::move(setup)) {}

float FullScreenAdvertLayer::secondsLeft() const {
    if (setup_.playSeconds <= 0 || playedToEnd_) return 0;
    return std::max(0.0f, setup_.playSeconds - shownFor_);
}

void FullScreenAdvertLayer::tick(float dt) {
    if (closed_) return;
    shownFor_ += dt;
    // playedToEnd_ is set before the callback and keeps it to a single call, although the clock
    // runs on until the layer is closed.
    if (setup_.playSeconds > 0 && !playedToEnd_ && shownFor_ >= setup_.playSeconds) {
        playedToEnd_ = true;
        if (setup_.onPlayedToEnd) setup_.onPlayedToEnd();
    }
}

engine::ScreenRect FullScreenAdvertLayer::closeButtonRect(engine::Vec2 screen) {
    return overlayCloseButton(screen);
}

void FullScreenAdvertLayer::close() {
    // closed_ is set before the callback, so onClosed runs once at most, even if its handler calls
    // close() again.
    if (closed_ || !canClose()) return;
    closed_ = true;
    if (setup_.onClosed) setup_.onClosed();
}

void FullScreenAdvertLayer::draw(engine::Gui& gui) {
    if (closed_) return;
    const engine::Vec2 screen = gui.screenSize();
    const HouseAdvert& advert = setup_.advert;
    gui.box({0, 0, screen.x, screen.y}, darker(advert.color, 0.35f));
    const engine::ScreenRect panel{screen.x * 0.1f, screen.y * 0.15f, screen.x * 0.8f, screen.y * 0.7f};
    gui.box(panel, advert.color);
    gui.label({20, 20, 300, 40}, setup_.tag, textStyle(28, engine::TextAnchor::UpperLeft));
    gui.label({panel.x + 40, panel.y + 40, panel.width - 80, panel.height * 0.35f}, advert.title,
              textStyle(64, engine::TextAnchor::MiddleCenter));
    gui.label({panel.x + 60, panel.y + panel.height * 0.45f, panel.width - 120, panel.height * 0.3f}, advert.line,
              textStyle(32, engine::TextAnchor::UpperCenter));

    if (setup_.playSeconds > 0) {
        // Four seconds into a ten-second video the bar is 0.4 full. The cap holds it at full while
        // a finished video waits to be closed.
        const float played = std::min(1.0f, shownFor_ / setup_.playSeconds);
        const engine::ScreenRect bar{panel.x + 40, panel.y + panel.height - 50, panel.width - 80, 16};
        gui.box(bar, darker(advert.color, 0.5f));
        gui.box({bar.x, bar.y, bar.width * played, bar.height}, engine::Color::white());
        // The seconds are rounded up, so 5.2 left reads as 6 and the countdown does not show 0
        // before the video has ended.
        const std::string countdown =
            playedToEnd_ ? (setup_.rewardText.empty() ? "Video finished" : "Reward earned: " + setup_.rewardText)
                         : (setup_.rewardText.empty() ? "Video ends in " : "Reward in ") +
                               std::to_string(static_cast<int>(std::ceil(secondsLeft()))) + " s";
        gui.label({panel.x + 40, panel.y + panel.height - 100, panel.width - 80, 40}, countdown,
                  textStyle(30, engine::TextAnchor::MiddleCenter, engine::Color::yellow()));
    }

    if (!canClose()) return;
    // With a close delay of 2 seconds and a video of 10, the button reads "Skip" from second 2 and
    // "Close" from second 10.
    const bool early = setup_.playSeconds > 0 && !playedToEnd_;
    engine::GuiStyle button = engine::GuiStyle::button();
    button.fontSize = 28;
    if (gui.button(closeButtonRect(screen), early ? "Skip" : "Close", button)) close();
}

} // namespace platform
