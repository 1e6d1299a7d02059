#pragma once
#include "platform/services/LeaderboardFile.h"
#include "platform/services/PlatformOverlay.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

// A short line near the top of the screen ("Signed in as ..."), gone after a few seconds.
class NoticeLayer : public OverlayLayer {
public:
    NoticeLayer(std::string text, float seconds) : text_(std::move(text)), secondsLeft_(seconds) {}
    void draw(engine::Gui& gui) override;
    void tick(float dt) override { secondsLeft_ -= dt; }
    bool finished() const override { return secondsLeft_ <= 0; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
    float secondsLeft_;
};

// A platform screen over the whole game with a title, rows and a close button.
class ServiceScreen : public OverlayLayer {
public:
    struct Line {
        std::string left;
        std::string right;
        bool marked = false; // the player's own row
        engine::Color rightColor{1, 1, 1, 1};
    };
    ServiceScreen(std::string title, std::vector<Line> lines, int columns)
        : title_(std::move(title)), lines_(std::move(lines)), columns_(columns) {}
    void draw(engine::Gui& gui) override;
    bool finished() const override { return closed_; }
    bool coversScreen() const override { return !closed_; }
    void close() { closed_ = true; }
    void back() override { close(); }
    const std::string& title() const { return title_; }
    const std::vector<Line>& lines() const { return lines_; }

private:
    std::string title_;
    std::vector<Line> lines_;
    int columns_;
    bool closed_ = false;
};

// The leaderboard as a screen: the top scores, the player's own row marked (and added below
// when it is not among them).
std::vector<ServiceScreen::Line> leaderboardLines(const std::vector<LeaderboardFile::Row>& top,
                                                  const std::optional<LeaderboardFile::Row>& own,
                                                  const std::string& player);

} // namespace platform
