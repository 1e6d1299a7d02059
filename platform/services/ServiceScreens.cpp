/*
 * Draws the notice and the list screens, and turns leaderboard rows into the lines such a screen
 * shows. A screen keeps the lines it was built with, so a score stored later appears only when a
 * new screen is opened. Its close button and Escape just set a flag, and the overlay drops the
 * layer once finished() reports it. There is no scrolling; rows shrink until all of them fit the
 * panel.
 */
#include "platform/services/ServiceScreens.h"

#include "engine/ui/Gui.h"

#include <algorithm>

namespace platform {

namespace {

engine::GuiStyle textStyle(int size, engine::TextAnchor alignment, engine::Color color = engine::Color::white()) {
    engine::GuiStyle style = engine::GuiStyle::label();
    style.fontSize = size;
    style.alignment = alignment;
    style.textColor = color;
    style.wordWrap = false;
    return style;
}

constexpr engine::Color kBackdrop{0.05f, 0.07f, 0.1f, 0.96f};
constexpr engine::Color kPanel{0.13f, 0.17f, 0.23f, 1};
constexpr engine::Color kMarked{0.85f, 0.65f, 0.1f, 1};

} // namespace

void NoticeLayer::draw(engine::Gui& gui) {
    // Top left, where menus keep the least.
    const engine::ScreenRect box{16, 16, 380, 44};
    gui.box(box, {0.1f, 0.1f, 0.1f, 0.85f});
    gui.label(box, text_, textStyle(22, engine::TextAnchor::MiddleCenter));
}

void ServiceScreen::draw(engine::Gui& gui) {
    // A closed screen stays in the overlay until the end of the frame, so another draw may still
    // reach it.
    if (closed_) return;
    const engine::Vec2 screen = gui.screenSize();
    gui.box({0, 0, screen.x, screen.y}, kBackdrop);
    // The title stops 200 pixels short of the right edge, clear of the close button that begins
    // 160 from it.
    gui.label({40, 24, screen.x - 240, 60}, title_, textStyle(44, engine::TextAnchor::MiddleLeft));
    const engine::ScreenRect panel{40, 110, screen.x - 80, screen.y - 140};
    gui.box(panel, kPanel);

    // Rounds up, so 15 lines in 2 columns give 8 rows: 8 on the left and 7 on the right. The
    // minimum of 1 prevents dividing by zero below when there are no lines; columns_ itself must
    // be at least 1.
    const int rowsPerColumn = std::max(1, static_cast<int>((lines_.size() + columns_ - 1) / columns_));
    const float columnWidth = (panel.width - 20) / static_cast<float>(columns_);
    // On a screen 720 high the panel has 560 pixels for rows: 8 rows would get 70 each and are
    // capped at 48, while 20 rows get 28 each and a font size of 15.
    const float rowHeight = std::min(48.0f, (panel.height - 20) / static_cast<float>(rowsPerColumn));
    const int fontSize = static_cast<int>(rowHeight * 0.55f);
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        // Lines run down a column before moving to the next: with 8 rows, index 9 lands in the
        // second column, second row.
        const int column = static_cast<int>(i) / rowsPerColumn, row = static_cast<int>(i) % rowsPerColumn;
        const engine::ScreenRect cell{panel.x + 10 + column * columnWidth, panel.y + 10 + row * rowHeight, columnWidth - 10,
                                      rowHeight - 4};
        if (line.marked) gui.box(cell, kMarked);
        else if (row % 2 == 0) gui.box(cell, {1, 1, 1, 0.05f});
        // A marked row uses black on both sides, overriding the line's own rightColor, to stand
        // out from the bright bar behind it.
        const engine::Color textColor = line.marked ? engine::Color::black() : engine::Color::white();
        gui.label({cell.x + 16, cell.y, cell.width * 0.7f, cell.height}, line.left,
                  textStyle(fontSize, engine::TextAnchor::MiddleLeft, textColor));
        gui.label({cell.x + cell.width * 0.5f, cell.y, cell.width * 0.5f - 16, cell.height}, line.right,
                  textStyle(fontSize, engine::TextAnchor::MiddleRight, line.marked ? textColor : line.rightColor));
    }
    if (lines_.empty())
        gui.label(panel, "Nothing here yet", textStyle(30, engine::TextAnchor::MiddleCenter));

    engine::GuiStyle button = engine::GuiStyle::button();
    button.fontSize = 28;
    // Only sets the flag, so the layer is not destroyed while it is drawing.
    if (gui.button(overlayCloseButton(screen), "Close", button)) close();
}

std::vector<ServiceScreen::Line> leaderboardLines(const std::vector<LeaderboardFile::Row>& top,
                                                  const std::optional<LeaderboardFile::Row>& own,
                                                  const std::string& player) {
    std::vector<ServiceScreen::Line> lines;
    // Tracks whether the player is among the top rows. If not, the own row is appended with its
    // real rank, so a list may run 1 to 10 and then end with 57.
    bool ownShown = false;
    for (const LeaderboardFile::Row& row : top) {
        // Rows are matched by player name, the same key the scores are stored under.
        const bool mine = row.player == player;
        ownShown = ownShown || mine;
        lines.push_back({std::to_string(row.rank) + ".  " + row.player + (mine ? "  (you)" : ""),
                         std::to_string(row.score), mine});
    }
    if (own && !ownShown)
        lines.push_back({std::to_string(own->rank) + ".  " + own->player + "  (you)", std::to_string(own->score), true});
    return lines;
}

} // namespace platform
