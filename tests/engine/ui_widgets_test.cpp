/*
 * Drives buttons, toggles, sliders and event triggers with injected mouse and touch input and
 * checks their state and the bindings they run. A press picks the topmost widget under the
 * pointer, and that widget keeps the pointer until release, even when it leaves the rectangle.
 * Several fingers can hold different widgets at once. Results are read from the recorder, from
 * handlers added in code, or from the widgets. Tests that load several scenes must destroy the old
 * roots first, because lookups go by name and type.
 */
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "ui_fixture.h"

using namespace engine;
using uitest::canvasScene;
using uitest::widget;

namespace {

class UiWidgets : public uitest::UiWorld {};

const std::string kImage = R"({"type": "Image"})";

// The argument is pasted in as raw JSON, so 7 and null work as they are, while a string would need
// its own quotes.
std::string button(const std::string& name, bool interactable, const std::string& op, const std::string& arg) {
    return widget(name, 100, 100, 200, 80,
                  kImage + R"(, {"type": "Button", "fields": {"interactable": )" + (interactable ? "true" : "false") +
                      R"(, "onClick": [{"target": "Log#Recorder", "op": ")" + op + R"(", "arg": )" + arg + "}]}}");
}

TEST_F(UiWidgets, ButtonClickRunsItsBindingWithItsArgument) {
    struct Case {
        const char* what;
        bool interactable;
        Vec2 down, up;
        std::vector<std::string> calls;
    };
    // The button covers x 100 to 300 and y 100 to 180. The click case moves from (200, 140) to
    // (210, 150), which is still inside, so a small slip does not cancel a click.
    const Case cases[] = {
        {"click", true, {200, 140}, {210, 150}, {"Number 7"}},
        {"not interactable", false, {200, 140}, {200, 140}, {}},
        {"released elsewhere", true, {200, 140}, {600, 600}, {}},
        {"pressed elsewhere", true, {600, 600}, {200, 140}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(canvasScene(button("Go", c.interactable, "Number", "7")));
        press(c.down);
        release(c.up);
        EXPECT_EQ(recorder().calls, c.calls);
        // Both roots go before the next load; otherwise object() and recorder() could find the old
        // ones, with their old calls.
        world.destroyImmediate(object("Canvas"));
        world.destroyImmediate(object("Log"));
    }
}

TEST_F(UiWidgets, ButtonTintsItsImageByState) {
    load(canvasScene(button("Go", true, "Plain", "null")));
    auto& image = *object("Canvas/Go").getComponent<Image>();
    auto& go = *object("Canvas/Go").getComponent<Button>();
    // The tint is read after a frame, here and after each later change of state.
    frame();
    EXPECT_EQ(image.drawColor(), go.normalColor);

    press(ui->screenCenter(object("Canvas/Go")));
    EXPECT_TRUE(go.isHeld());
    EXPECT_EQ(image.drawColor(), go.pressedColor);

    release(ui->screenCenter(object("Canvas/Go")));
    EXPECT_FALSE(go.isHeld());
    // Set after the release, so the click has already run and "Plain" is recorded once.
    go.interactable = false;
    frame();
    EXPECT_EQ(image.drawColor(), go.disabledColor);
    EXPECT_EQ(recorder().calls, std::vector<std::string>{"Plain"});
}

TEST_F(UiWidgets, ToggleFiresOnClickAndOnChangeFromCode) {
    // Check fills the toggle's whole rectangle, so the tap lands on the child's image and must
    // still reach the toggle above it in the hierarchy.
    load(canvasScene(widget("Fog", 100, 100, 60, 60, kImage + R"(, {"type": "Toggle", "fields": {"isOn": true,
        "graphic": "Canvas/Fog/Check",
        "onValueChanged": [{"target": "Log#Recorder", "op": "Flag", "arg": true},
                           {"target": "Log#Recorder", "op": "Plain"}]}})",
                                     widget("Check", 0, 0, 60, 60, kImage))));
    auto& toggle = *object("Canvas/Fog").getComponent<Toggle>();
    auto& check = *object("Canvas/Fog/Check").getComponent<Image>();

    tap("Canvas/Fog");
    EXPECT_FALSE(toggle.isOn());
    EXPECT_FALSE(check.shown());
    toggle.setIsOn(true);
    toggle.setIsOn(true); // no change, no handlers
    EXPECT_TRUE(check.shown());
    // Changes the state without running the handlers, so the list below ends with the calls from
    // setIsOn(true).
    toggle.setIsOnWithoutNotify(false);
    // The first call is "Flag false" although the binding's argument is true: the new state
    // replaces the argument given in the scene. The handlers run in the order listed.
    EXPECT_EQ(recorder().calls, (std::vector<std::string>{"Flag false", "Plain", "Flag true", "Plain"}));
}

TEST_F(UiWidgets, SliderFollowsThePointerAndKeepsWholeNumbers) {
    // 200 wide from x = 100: a pointer at x = 174 is 37 % along 0..10.
    load(canvasScene(widget("View", 100, 100, 200, 20, kImage + R"(, {"type": "Slider", "fields": {
        "minValue": 0, "maxValue": 10, "wholeNumbers": true, "value": 2, "fillRect": "Canvas/View/Fill",
        "onValueChanged": [{"target": "Log#Recorder", "op": "Amount", "arg": 0}]}})",
                                     widget("Fill", 0, 0, 0, 0, kImage))));
    auto& slider = *object("Canvas/View").getComponent<Slider>();
    EXPECT_FLOAT_EQ(slider.value(), 2);

    press({174, 110});
    // (174 - 100) / 200 = 0.37, which is 3.7 on 0..10 and rounds to 4. The press alone sets the
    // value; no drag is needed.
    EXPECT_FLOAT_EQ(slider.value(), 4);
    move({400, 110}); // past the end: the maximum
    EXPECT_FLOAT_EQ(slider.value(), 10);
    release({400, 110});
    // The fill is sized by its anchor, which follows the normalized value: 1 at the maximum.
    EXPECT_FLOAT_EQ(object("Canvas/View/Fill").getComponent<UiRect>()->anchorMax.x, 1.0f);

    slider.setValue(9.6f); // rounds to 10: no change
    // Below the range, so it is clamped to 0, which is a change and runs the binding.
    slider.setValue(-3);
    EXPECT_FLOAT_EQ(slider.value(), 0);
    // The slider's value replaces the scene's argument 0. Loading with value 2, releasing, and
    // setting 9.6 while at 10 add no calls.
    EXPECT_EQ(recorder().calls, (std::vector<std::string>{"Amount 4.000000", "Amount 10.000000", "Amount 0.000000"}));
}

TEST_F(UiWidgets, SliderWithoutWholeNumbersKeepsFractions) {
    // The slider has no image, as it is driven from code here and no pointer has to hit it.
    load(canvasScene(widget("Fuel", 0, 0, 100, 10, R"({"type": "Slider", "fields": {"minValue": 5, "maxValue": 50}})")));
    auto& slider = *object("Canvas/Fuel").getComponent<Slider>();
    EXPECT_FLOAT_EQ(slider.value(), 5); // the default 0 lies below the range
    slider.setValue(12.25f);
    EXPECT_FLOAT_EQ(slider.value(), 12.25f);
    // (12.25 - 5) / (50 - 5): the position within the range, not a share of the maximum.
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 7.25f / 45);
}

TEST_F(UiWidgets, EventTriggerGetsDownDragUpInOrderWithPositions) {
    load(canvasScene(widget("Wheel", 400, 200, 200, 200, kImage + R"(, {"type": "EventTrigger", "fields": {
        "pointerDown": [{"target": "Log#Recorder", "op": "Named", "arg": "down"}],
        "drag": [{"target": "Log#Recorder", "op": "Named", "arg": "drag"}],
        "pointerUp": [{"target": "Log#Recorder", "op": "Named", "arg": "up"}]}})")));
    auto& trigger = *object("Canvas/Wheel").getComponent<EventTrigger>();
    std::vector<std::pair<std::string, Vec2>> seen;
    // These handlers run beside the scene's bindings, which pass a fixed word; the handlers add
    // the positions. They hold a reference to seen, so no pointer event may reach the trigger once
    // this test body has ended.
    trigger.onDown([&](const PointerEvent& e) { seen.push_back({"down", e.position}); });
    trigger.onDrag([&](const PointerEvent& e) { seen.push_back({"drag", e.position}); });
    trigger.onUp([&](const PointerEvent& e) { seen.push_back({"up", e.position}); });

    press({500, 300}, 3);
    EXPECT_TRUE(trigger.isHeld());
    move({520, 310}, 3);
    frame(); // standing still: no drag
    move({900, 650}, 3); // outside the widget: still its drag
    // Released where the last move ended, so it must give "up" without one more "drag".
    release({900, 650}, 3);
    EXPECT_FALSE(trigger.isHeld());

    const std::vector<std::pair<std::string, Vec2>> expected = {
        {"down", {500, 300}}, {"drag", {520, 310}}, {"drag", {900, 650}}, {"up", {900, 650}}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(recorder().calls, (std::vector<std::string>{"Named down", "Named drag", "Named drag", "Named up"}));
}

TEST_F(UiWidgets, EventTriggerHeldRunsEveryFrameWhileAFingerStaysDown) {
    load(canvasScene(widget("Arrow", 400, 200, 200, 200, kImage + R"(, {"type": "EventTrigger", "fields": {
        "held": [{"target": "Log#Recorder", "op": "Named", "arg": "held"}]}})")));
    press({500, 300}, 1);
    // The count is taken after the frame of the press, so the check below depends on the three
    // further frames alone. The last line of the test confirms that the press frame ran the
    // binding too.
    const size_t afterPress = recorder().calls.size();
    frame();
    frame();
    frame();
    EXPECT_EQ(recorder().calls.size(), afterPress + 3) << "a still finger must keep the binding running";
    release({500, 300}, 1);
    // Read after the frame of the release, which leaves open whether that frame still counts as
    // held.
    const size_t afterRelease = recorder().calls.size();
    frame();
    frame();
    EXPECT_EQ(recorder().calls.size(), afterRelease);
    EXPECT_GE(afterPress, 1u);
}

TEST_F(UiWidgets, TwoFingersHoldAPedalAndTurnAWheelAtOnce) {
    load(canvasScene(widget("Pedal", 1000, 50, 120, 200, kImage + R"(, {"type": "Button"})") + ", " +
                     widget("Wheel", 50, 50, 300, 300, kImage + R"(, {"type": "EventTrigger"})")));
    auto& pedal = *object("Canvas/Pedal").getComponent<Button>();
    auto& wheel = *object("Canvas/Wheel").getComponent<EventTrigger>();
    std::vector<Vec2> drags;
    wheel.onDrag([&](const PointerEvent& e) { drags.push_back(e.position); });

    // Finger 0 stays on the pedal while finger 1 presses, drags and lets go of the wheel. Each
    // widget must follow its own finger, so neither the drag nor the first release may disturb the
    // pedal.
    press({1060, 150}, 0);
    press({200, 300}, 1);
    EXPECT_TRUE(pedal.isHeld());
    EXPECT_TRUE(wheel.isHeld());
    move({260, 280}, 1);
    EXPECT_EQ(drags, std::vector<Vec2>{Vec2(260, 280)});
    release({260, 280}, 1);
    EXPECT_TRUE(pedal.isHeld());
    EXPECT_FALSE(wheel.isHeld());
    release({1060, 150}, 0);
    EXPECT_FALSE(pedal.isHeld());
}

TEST_F(UiWidgets, TopmostWidgetTakesThePointer) {
    struct Case {
        const char* what;
        std::string scene;
        std::string expected;
    };
    // All these buttons share one offset and size, so order alone decides between siblings. A
    // child's offset counts from its parent, so Child covers 200 to 400 and the tap at (250, 250)
    // lies in both.
    auto namedButton = [](const std::string& name, const std::string& imageFields = "{}", const std::string& children = "",
                          bool active = true) {
        return widget(name, 100, 100, 200, 200, R"({"type": "Image", "fields": )" + imageFields + R"(}, {"type": "Button",
            "fields": {"onClick": [{"target": "Log#Recorder", "op": "Named", "arg": ")" + name + R"("}]}})",
                      children, active);
    };
    // Upper is listed first but gets order 5 against 0. If the listing decided, Lower would win as
    // the later one, so the case shows that the sorting order comes first.
    auto twoCanvases = [&](int lowOrder, int highOrder) {
        // The canvas listed first has the higher sorting order.
        return R"({"objects": [{"name": "Log", "components": [{"type": "Recorder"}]},
          {"name": "First", "components": [{"type": "Canvas", "fields": {"sortingOrder": )" + std::to_string(highOrder) +
               R"(}}], "children": [)" + namedButton("Upper") + R"(]},
          {"name": "Second", "components": [{"type": "Canvas", "fields": {"sortingOrder": )" + std::to_string(lowOrder) +
               R"(}}], "children": [)" + namedButton("Lower") + "]}]}";
    };
    const Case cases[] = {
        {"later sibling", canvasScene(namedButton("Below") + ", " + namedButton("Above")), "Named Above"},
        {"child over parent", canvasScene(namedButton("Parent", "{}", namedButton("Child"))), "Named Child"},
        {"higher sorting order", twoCanvases(0, 5), "Named Upper"},
        {"inactive widget", canvasScene(namedButton("Below") + ", " + namedButton("Hidden", "{}", "", false)), "Named Below"},
        {"not a raycast target",
         canvasScene(namedButton("Below") + ", " + namedButton("Glass", R"({"raycastTarget": false})")), "Named Below"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto roots = load(c.scene);
        tap(Vec2(250, 250));
        EXPECT_EQ(recorder().calls, std::vector<std::string>{c.expected});
        // The roots differ from scene to scene, so the pointers returned by load() are used
        // instead of names.
        for (GameObject* root : roots) world.destroyImmediate(*root);
    }
}

TEST_F(UiWidgets, PanelWithoutHandlerBlocksTheWidgetBelow) {
    // Panel is the later sibling and covers the screen. It has an image but no handler, and the
    // image is enough to take the tap from the button.
    load(canvasScene(button("Go", true, "Plain", "null") + ", " + widget("Panel", 0, 0, 1280, 720, kImage)));
    tap(Vec2(200, 140));
    EXPECT_TRUE(recorder().calls.empty());
    object("Canvas/Panel").setActive(false);
    // The same tap gets through once the panel is inactive, so the panel was what stopped it.
    tap(Vec2(200, 140));
    EXPECT_EQ(recorder().calls, std::vector<std::string>{"Plain"});
}

} // namespace
