#pragma once
#include "engine/ui/UiTypes.h"
#include "platform/ads/AdvertSdk.h"
#include "platform/ads/HouseAdverts.h"
#include "platform/services/PlatformOverlay.h"

#include <functional>
#include <string>

namespace platform {

// A standard banner (320 × 50 at phone scale) across the top or bottom of the screen.
class BannerLayer : public OverlayLayer {
public:
    BannerLayer(HouseAdverts& adverts, BannerPosition position);
    void draw(engine::Gui& gui) override;
    void tick(float dt) override;
    // Where the strip sits on a screen of this size (top-left origin).
    engine::ScreenRect rect(engine::Vec2 screen) const;
    BannerPosition position() const { return position_; }
    const HouseAdvert& advert() const { return *advert_; }

private:
    HouseAdverts& adverts_;
    const HouseAdvert* advert_;
    BannerPosition position_;
    float shownFor_ = 0;
};

// A full-screen advert: a panel over the whole screen whose close button appears after a
// delay. As a video it plays for a set time with a countdown; closing it earlier ends it
// without `onPlayedToEnd`.
class FullScreenAdvertLayer : public OverlayLayer {
public:
    struct Setup {
        HouseAdvert advert;
        std::string tag = "Advert";
        float closeDelaySeconds = 2;
        float playSeconds = 0; // 0: not a video
        std::string rewardText; // a video's reward, named in its countdown
        std::function<void()> onPlayedToEnd;
        std::function<void()> onClosed;
    };
    explicit FullScreenAdvertLayer(Setup setup);

    void draw(engine::Gui& gui) override;
    void tick(float dt) override;
    bool finished() const override { return closed_; }
    bool holdsSound() const override { return !closed_; }
    bool coversScreen() const override { return !closed_; }

    bool canClose() const { return shownFor_ >= setup_.closeDelaySeconds; }
    bool playedToEnd() const { return playedToEnd_; }
    // Seconds of the video still to play (0 for a plain advert or once played).
    float secondsLeft() const;
    static engine::ScreenRect closeButtonRect(engine::Vec2 screen);
    // Closes as the close button does; ignored before the button has appeared.
    void close();
    // As on a phone: the back key is swallowed until the close (or skip) button shows, then
    // does what it does; a video skipped so earns nothing.
    void back() override { close(); }

private:
    Setup setup_;
    float shownFor_ = 0;
    bool playedToEnd_ = false;
    bool closed_ = false;
};

} // namespace platform
