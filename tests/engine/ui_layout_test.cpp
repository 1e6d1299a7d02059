/*
 * Checks where widgets, text and sprites end up on screen. Scenes are laid out in reference units
 * on 1280 x 720, then read back as pixel rectangles, corners, raycast hits or drawn vertices.
 * Rectangles can be read as soon as the screen size changes, while text has to be drawn by a frame
 * before its vertices can be measured. Bad scene values are expected to come back as load
 * problems, and generated sprites are checked without a world.
 */
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "ui_fixture.h"

using namespace engine;
using uitest::canvasScene;

namespace {

class UiLayoutTest : public uitest::UiWorld {
protected:
    // Runs no frame: the tests read rectangles straight after this and expect them to follow the
    // new size.
    void setScreen(int w, int h) {
        world.screen().width = w;
        world.screen().height = h;
    }
};

// Four ways to place a widget on the reference canvas.
const char* kPlacements = R"(
  {"name": "BottomLeft", "components": [{"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0],
      "pivot": [0, 0], "anchoredPosition": [100, 50], "sizeDelta": [200, 100]}}]},
  {"name": "TopRight", "components": [{"type": "UiRect", "fields": {"anchorMin": [1, 1], "anchorMax": [1, 1],
      "pivot": [1, 1], "anchoredPosition": [-20, -20], "sizeDelta": [300, 60]}}]},
  {"name": "Centre", "components": [{"type": "UiRect", "fields": {"sizeDelta": [400, 200]}}]},
  {"name": "Strip", "components": [{"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 0],
      "pivot": [0.5, 0], "anchoredPosition": [0, 10], "sizeDelta": [-40, 80]}}],
   "children": [{"name": "Half", "components": [{"type": "UiRect", "fields": {"anchorMin": [0.5, 0], "anchorMax": [1, 1],
      "pivot": [0, 0], "sizeDelta": [0, 0]}}]}]}
)";

TEST_F(UiLayoutTest, ReferenceRectsScaleToTheScreen) {
    load(canvasScene(kPlacements));
    struct Case {
        int width, height;
        float scale;
    };
    // 1920 x 1080 is 1.5 times the reference; 900 x 506 is limited by its height (506 / 720).
    for (Case c : {Case{1280, 720, 1.0f}, Case{1920, 1080, 1.5f}, Case{900, 506, 506.0f / 720}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        setScreen(c.width, c.height);
        const float s = c.scale, w = static_cast<float>(c.width), h = static_cast<float>(c.height);
        // The smaller of the two ratios wins. For 900 x 506 the width would give 900 / 1280 =
        // 0.7031 and the height 506 / 720 = 0.7028, so 0.7028 is used.
        EXPECT_FLOAT_EQ(ui->scale(), s);
        struct Expect {
            const char* path;
            ScreenRect rect;
        };
        // Offsets scale, but anchors follow the real screen edges. TopRight hangs 20 in from the
        // corner, so its left edge is w - (20 + 300) * s. Strip spans the full width less 40,
        // leaving 20 on either side. At 1280 wide it is 1240 across from x = 20, and Half starts
        // at its middle, x = 640, and is 620 wide.
        const Expect expected[] = {
            {"Canvas/BottomLeft", {100 * s, 50 * s, 200 * s, 100 * s}},
            {"Canvas/TopRight", {w - 320 * s, h - 80 * s, 300 * s, 60 * s}},
            {"Canvas/Centre", {w / 2 - 200 * s, h / 2 - 100 * s, 400 * s, 200 * s}},
            {"Canvas/Strip", {20 * s, 10 * s, w - 40 * s, 80 * s}},
            {"Canvas/Strip/Half", {20 * s + (w - 40 * s) / 2, 10 * s, (w - 40 * s) / 2, 80 * s}},
        };
        for (const Expect& e : expected) {
            SCOPED_TRACE(e.path);
            ScreenRect r = object(e.path).getComponent<UiRect>()->screenRect();
            EXPECT_NEAR(r.x, e.rect.x, 1e-3f);
            EXPECT_NEAR(r.y, e.rect.y, 1e-3f);
            EXPECT_NEAR(r.width, e.rect.width, 1e-3f);
            EXPECT_NEAR(r.height, e.rect.height, 1e-3f);
        }
    }
    // The size stays in reference units, although the last screen was 900 x 506.
    EXPECT_EQ(object("Canvas/Centre").getComponent<UiRect>()->size(), Vec2(400, 200));
}

TEST_F(UiLayoutTest, BotFindsAWidgetCentreOnAnyScreen) {
    load(canvasScene(kPlacements));
    setScreen(1920, 1080);
    EXPECT_EQ(ui->screenCenter(object("Canvas/Centre")), Vec2(960, 540));
    // In reference units the centre is (100 + 200 / 2, 50 + 100 / 2) = (200, 100), and the scale
    // of 1.5 makes it (300, 150).
    EXPECT_EQ(ui->screenCenter(object("Canvas/BottomLeft")), Vec2(300, 150));
    // Taken before the canvas is switched off, so the check does not depend on looking up a path
    // under an inactive object.
    GameObject& centre = object("Canvas/Centre");
    object("Canvas").setActive(false);
    EXPECT_FALSE(ui->screenRect(centre).has_value());
}

TEST_F(UiLayoutTest, RotationTurnsCornersAndHitsAboutThePivot) {
    load(canvasScene(R"({"name": "Bar", "rotation": [0, 0, 90], "components": [
        {"type": "UiRect", "fields": {"sizeDelta": [400, 40]}}, {"type": "Image"}]})"));
    // Corner 0 is the unturned bar's bottom left, (440, 340), which lies (-200, -20) from the
    // pivot at (640, 360). A quarter turn maps (x, y) to (-y, x), giving (20, -200) and so (660,
    // 160). Corner 2 is the opposite one and lands at (620, 560).
    auto corners = object("Canvas/Bar").getComponent<UiRect>()->screenCorners();
    // Turned a quarter anticlockwise about the screen centre: the bar now stands upright.
    EXPECT_NEAR(corners[0].x, 660, 1e-3f);
    EXPECT_NEAR(corners[0].y, 160, 1e-3f);
    EXPECT_NEAR(corners[2].x, 620, 1e-3f);
    EXPECT_NEAR(corners[2].y, 560, 1e-3f);
    auto bounds = ui->screenRect(object("Canvas/Bar"));
    ASSERT_TRUE(bounds.has_value());
    EXPECT_NEAR(bounds->height, 400, 1e-3f);
    // This point is 180 above the centre: inside the upright bar, which reaches 200, but far
    // outside the unturned one, which reaches 20.
    EXPECT_NE(ui->raycast({640, 540}), nullptr);
    EXPECT_EQ(ui->raycast({800, 360}), nullptr); // inside the unturned bar, outside the turned one
}

TEST_F(UiLayoutTest, TextSitsInItsBoxByAlignmentAndWraps) {
    load(canvasScene(R"({"name": "Title", "components": [{"type": "UiRect", "fields": {"sizeDelta": [600, 200]}},
        {"type": "Text", "fields": {"text": "Haulroad", "fontSize": 40, "alignment": "MiddleCenter", "color": [1, 0, 0, 1]}}]},
      {"name": "Note", "components": [{"type": "UiRect", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1],
          "pivot": [0, 1], "sizeDelta": [150, 300]}},
        {"type": "Text", "fields": {"text": "a longer note that cannot fit one line", "fontSize": 20, "alignment": 0}}]})"));
    // The draw list is filled by the frame; without it there would be no vertices to measure.
    frame();
    // Glyph quads of each text, by colour.
    auto bounds = [&](Vec4 colour) {
        // The limits start inverted so that the first matching vertex sets both. If no vertex has
        // the colour, width and height come out hugely negative and the size checks below fail.
        Vec2 lo(1e9f), hi(-1e9f);
        for (const UiVertex& v : ui->drawList().vertices())
            if (v.color == colour) {
                lo = glm::min(lo, v.position);
                hi = glm::max(hi, v.position);
            }
        return ScreenRect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    };
    ScreenRect title = bounds({1, 0, 0, 1});
    // These are bounds of the glyph quads, not of the text box, so the centres agree only roughly.
    EXPECT_NEAR(title.center().x, 640, 4);
    EXPECT_NEAR(title.center().y, 360, 12);
    EXPECT_GT(title.width, 100);
    EXPECT_LT(title.width, 600);

    // Note sets no colour in the scene, so this is the default text colour. It must match exactly,
    // because vertices are picked by equality.
    ScreenRect note = bounds({0.196f, 0.196f, 0.196f, 1});
    EXPECT_GE(note.x, 0);
    // The box hangs from the top-left corner and is 150 wide; half a pixel of slack is allowed at
    // its edges.
    EXPECT_LE(note.max().x, 150.5f);
    EXPECT_LE(note.max().y, 720.5f);
    EXPECT_GT(note.height, 2 * 20); // three lines or more: two would span about 38 pixels
}

TEST_F(UiLayoutTest, SceneDataNamesSpritesAndAlignments) {
    load(canvasScene(R"({"name": "Pedal", "components": [{"type": "UiRect"},
        {"type": "Image", "fields": {"sprite": "pedal", "color": [0, 1, 0]}}]})"));
    auto* image = object("Canvas/Pedal").getComponent<Image>();
    // Stops the test here if the name was not resolved, since the next lines dereference the
    // sprite.
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->sprite->name, "pedal");
    EXPECT_GT(image->sprite->width(), 0);

    // Calls the loader directly because load() would fail the test on the very problems wanted
    // here. One unknown sprite and one unknown alignment must give two problems, in component
    // order, each naming its component and field.
    auto report = instantiateData(world, nlohmann::json::parse(canvasScene(R"({"name": "Bad", "components": [
        {"type": "Image", "fields": {"sprite": "no-such-picture"}},
        {"type": "Text", "fields": {"alignment": "Sideways"}}]})", 0, "Other")), "bad.json", nullptr, nullptr);
    ASSERT_EQ(report.problems.size(), 2u);
    EXPECT_NE(report.problems[0].find("Image.sprite"), std::string::npos);
    EXPECT_NE(report.problems[1].find("Text.alignment"), std::string::npos);
}

TEST(Sprites, GeneratedShapesHaveCoverageWhereExpected) {
    for (const std::string& name : Sprite::generatedNames()) {
        SCOPED_TRACE(name);
        auto sprite = Sprite::generate(name);
        ASSERT_TRUE(sprite && sprite->texture);
        const UiTexture& t = *sprite->texture;
        ASSERT_TRUE(t.coverageOnly()) << "white shapes keep their coverage alone";
        ASSERT_EQ(t.coverage.size(), static_cast<size_t>(t.width) * t.height);
        size_t opaque = 0;
        // The comparison adds 1 for a pixel more than half covered and 0 otherwise.
        for (uint8_t a : t.coverage) opaque += a > 128;
        size_t pixels = t.coverage.size();
        EXPECT_GT(opaque, pixels / 10);
        if (name != "white") {
            EXPECT_LT(opaque, pixels); // a shape, not a filled square
        }
    }
    // The left arrow points left: more coverage in the left half's middle column than the right's.
    auto arrow = Sprite::generate("arrow_left");
    // Coverage is one byte a pixel, row after row, so pixel (20, 64) is at index 64 * width + 20.
    auto alpha = [&](int x, int y) { return arrow->texture->coverage[static_cast<size_t>(y) * arrow->width() + x]; };
    EXPECT_GT(alpha(20, 64), 200);
    EXPECT_LT(alpha(108, 30), 50);
    EXPECT_EQ(Sprite::generate("no-such-shape"), nullptr);
}

} // namespace
