#include "engine/core/Registry.h"
#include "engine/ui/Gui.h"
#include "ui_fixture.h"

using namespace engine;

namespace {

// Draws a label and a button every GUI pass, as the overlays and debug panels do.
class Panel : public Component {
public:
    int clicks = 0;
    void onGUI() override {
        Gui& gui = Gui::of(world());
        GuiStyle style;
        style.alignment = TextAnchor::UpperRight;
        style.fontSize = 24;
        style.textColor = {0, 1, 0, 1};
        gui.label({0, 0, gui.screenSize().x - 10, 40}, "60 fps", style);
        if (gui.button({20, 80, 100, 60}, "Load Video")) ++clicks;
    }
};

class GuiTest : public uitest::UiWorld {};

TEST_F(GuiTest, ButtonClicksOnceWhenPressedAndReleasedInside) {
    auto& panel = world.createObject("Panel").addComponent<Panel>();
    // GUI coordinates are top-left; pointers are bottom-left (720 high).
    const Vec2 inside(70, 720 - 110), outside(300, 300);
    tap(inside);
    EXPECT_EQ(panel.clicks, 1);
    frame();
    EXPECT_EQ(panel.clicks, 1);
    press(inside);
    release(outside);
    press(outside);
    release(inside);
    EXPECT_EQ(panel.clicks, 1);
}

TEST_F(GuiTest, LabelIsDrawnInItsRectangleByStyle) {
    world.createObject("Panel").addComponent<Panel>();
    frame();
    Vec2 lo(1e9f), hi(-1e9f);
    size_t glyphVertices = 0;
    for (const UiVertex& v : ui->immediateGui().drawList().vertices())
        if (v.color == Vec4(0, 1, 0, 1)) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            ++glyphVertices;
        }
    EXPECT_EQ(glyphVertices, 6u * 5); // "60 fps": five glyphs with ink
    // Upper right of {0, 0, 1270, 40}: right edge near x 1270, top near the screen top.
    EXPECT_NEAR(hi.x, 1270, 3);
    EXPECT_GT(lo.x, 1270 - 24 * 5);
    EXPECT_LE(hi.y, 720);
    EXPECT_GT(lo.y, 720 - 40);
}

TEST(GuiWithoutUi, ReportsAMissingSystem) {
    World world;
    EXPECT_THROW(Gui::of(world), MissingReference);
}

} // namespace
