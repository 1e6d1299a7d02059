/*
 * Checks which widgets may react while a panel is showing, and what the Escape key does then.
 * Buttons record their own names when clicked, so the recorded list tells which widget took a tap
 * and an empty list means it was swallowed. Draw order matters for pointers: a modal panel stops
 * what lies below it across the whole screen, but not what is drawn above. For Escape, the scene
 * lists the panels' buttons and the objects that block it.
 */
#include "engine/ui/BackKey.h"
#include "ui_fixture.h"

using namespace engine;
using uitest::canvasScene;
using uitest::widget;

namespace {

class UiModal : public uitest::UiWorld {
protected:
    // Down and up take a frame each. Without the release the key would stay held, and the next
    // call would not count as a new press.
    void pressEscape() {
        input->injectKey(Key::Escape, true);
        frame();
        input->injectKey(Key::Escape, false);
        frame();
    }
};

// A button at (x, y), 200 x 80, that records its name.
std::string namedButton(const std::string& name, float x, float y, const std::string& children = "") {
    return widget(name, x, y, 200, 80, R"({"type": "Image"}, {"type": "Button", "fields": {"onClick":
        [{"target": "Log#Recorder", "op": "Named", "arg": ")" + name + R"("}]}})", children);
}

// A small modal panel in the middle of the screen holding one button; it covers neither arrow.
std::string menuWithPanel(bool modal) {
    // The panel covers x 400 to 880, while the arrows end at 220 and start at 1060. Choose is
    // placed relative to the panel, so it begins at (440, 240).
    const std::string panelParts = std::string(R"({"type": "Image"})") + (modal ? R"(, {"type": "ModalPanel"})" : "");
    return canvasScene(namedButton("Previous", 20, 300) + ", " + namedButton("Next", 1060, 300) + ", " +
                       widget("Panel", 400, 200, 480, 320, panelParts, namedButton("Choose", 40, 40)));
}

TEST_F(UiModal, AnActiveModalPanelSwallowsPointersMeantForWhatIsBehindIt) {
    load(menuWithPanel(true));
    tap("Canvas/Previous");
    tap("Canvas/Next");
    tap(Vec2(300, 650)); // empty screen
    EXPECT_TRUE(recorder().calls.empty()) << "the arrows work behind the panel";
    tap("Canvas/Panel/Choose");
    EXPECT_EQ(recorder().calls, std::vector<std::string>{"Named Choose"});

    object("Canvas/Panel").setActive(false);
    tap("Canvas/Next");
    // Looks at the last call because "Named Choose" is still in the list.
    EXPECT_EQ(recorder().calls.back(), "Named Next") << "a hidden panel blocks nothing";
}

TEST_F(UiModal, APanelThatIsNotModalBlocksOnlyWhereItLies) {
    load(menuWithPanel(false));
    // The same tap on the same layout is swallowed when the panel is modal, so the ModalPanel
    // component alone makes the difference.
    tap("Canvas/Next");
    EXPECT_EQ(recorder().calls, std::vector<std::string>{"Named Next"});
}

// A scene of the recorder, one canvas with `children` and more root objects (JSON, comma-led).
std::string sceneWith(const std::string& children, const std::string& moreObjects) {
    std::string scene = canvasScene(children);
    // Dropping the final "]}" reopens the objects array; the extra objects go in and the same two
    // characters close it again. Text in moreObjects must start with a comma, as objects come
    // before it.
    return scene.substr(0, scene.size() - 2) + moreObjects + "]}";
}

TEST_F(UiModal, WhatDrawsAboveTheModalPanelStillTakesPointers) {
    // A later sibling and a higher canvas (an advert's close button, say) lie above the panel.
    load(sceneWith(namedButton("Behind", 20, 300) + ", " + widget("Panel", 400, 200, 480, 320, R"({"type": "ModalPanel"})") +
                       ", " + namedButton("After", 20, 500),
                   R"(, {"name": "Overlay", "components": [{"type": "Canvas", "fields": {"sortingOrder": 5}}], "children": [)" +
                       namedButton("Top", 1060, 300) + "]}"));
    // Behind is clear of the panel's rectangle but comes earlier among the siblings, so its tap
    // leaves no record. Three taps give two calls.
    tap("Canvas/Behind");
    tap("Canvas/After");
    tap("Overlay/Top");
    EXPECT_EQ(recorder().calls, (std::vector<std::string>{"Named After", "Named Top"}));
}

// Escape presses the button of the topmost panel showing; with none it runs the scene's own
// back step; while a loading overlay shows it does nothing.
TEST_F(UiModal, BackKeyPressesTheShowingPanelsButtonOrGoesBack) {
    // All three panels start inactive and cover the whole screen. Pause is the later sibling, yet
    // Confirm's button comes first in panelButtons, so the case with both showing proves that the
    // listed order decides.
    load(sceneWith(widget("Loading", 0, 0, 1280, 720, R"({"type": "Image"})", "", false) + ", " +
                       widget("Confirm", 0, 0, 1280, 720, R"({"type": "Image"})", namedButton("No", 100, 100), false) + ", " +
                       widget("Pause", 0, 0, 1280, 720, R"({"type": "Image"})", namedButton("Resume", 100, 300), false),
                   R"(, {"name": "Back", "components": [{"type": "BackKey", "fields": {
        "busy": ["Canvas/Loading"], "panelButtons": ["Canvas/Confirm/No#Button", "Canvas/Pause/Resume#Button"],
        "onBack": [{"target": "Log#Recorder", "op": "Named", "arg": "back"}]}}]})"));
    struct Case {
        const char* what;
        std::vector<const char*> showing;
        const char* expected; // nullptr: nothing happens
    };
    const Case cases[] = {
        {"no panel", {}, "Named back"},
        {"the pause panel", {"Canvas/Pause"}, "Named Resume"},
        {"both panels: the first listed", {"Canvas/Pause", "Canvas/Confirm"}, "Named No"},
        {"a loading overlay", {"Canvas/Loading", "Canvas/Pause"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"Loading", "Confirm", "Pause"}) {
            GameObject* panel = nullptr;
            // Searches all objects by name, as a panel may be inactive at this point.
            for (auto& o : world.objects())
                if (o->name == name) panel = o.get();
            ASSERT_NE(panel, nullptr);
            // Hides what the previous case showed, so the cases do not depend on their order.
            panel->setActive(false);
        }
        for (auto& o : world.objects())
            for (const char* path : c.showing)
                if (o->path() == path) o->setActive(true);
        // The scene and its recorder are shared by all cases.
        recorder().calls.clear();
        pressEscape();
        // Compares the whole list, so a panel button and the back step both running would fail.
        if (c.expected) EXPECT_EQ(recorder().calls, std::vector<std::string>{c.expected});
        else EXPECT_TRUE(recorder().calls.empty());
    }
}

TEST_F(UiModal, BackKeyActsOncePerPress) {
    load(sceneWith("", R"(, {"name": "Back", "components": [{"type": "BackKey", "fields": {
        "onBack": [{"target": "Log#Recorder", "op": "Named", "arg": "back"}]}}]})"));
    input->injectKey(Key::Escape, true);
    // The key goes down once and stays down over five frames; a single recorded call shows that
    // the press counts, not the held state.
    for (int i = 0; i < 5; ++i) frame(); // held down
    input->injectKey(Key::Escape, false);
    frame();
    EXPECT_EQ(recorder().calls, std::vector<std::string>{"Named back"});
}

} // namespace
