// The browser backend of Input: the page's keyboard, mouse, touch, gamepad and device-orientation
// events through emscripten's HTML5 API. Events arrive between frames, on the same thread, and
// go through the same injection calls as a bot's input, so the frame that follows sees them.
#include "engine/input/Input.h"

#include "engine/core/World.h"

#include <emscripten/html5.h>

#include <cmath>
#include <cstring>

namespace engine {

namespace {

constexpr const char* canvasSelector = "#canvas";

struct CodeKey {
    const char* code;
    Key key;
};

// KeyboardEvent.code names where a key sits on a US keyboard, whatever the layout prints on it.
constexpr CodeKey namedCodes[] = {
    {"Space", Key::Space},           {"Enter", Key::Return},           {"NumpadEnter", Key::Return},
    {"Escape", Key::Escape},         {"BrowserBack", Key::Escape},     {"Backspace", Key::Backspace},
    {"Tab", Key::Tab},               {"ShiftLeft", Key::LeftShift},    {"ShiftRight", Key::RightShift},
    {"ControlLeft", Key::LeftControl}, {"ControlRight", Key::RightControl}, {"AltLeft", Key::LeftAlt},
    {"AltRight", Key::RightAlt},     {"ArrowUp", Key::UpArrow},        {"ArrowDown", Key::DownArrow},
    {"ArrowLeft", Key::LeftArrow},   {"ArrowRight", Key::RightArrow},
};

Key offsetKey(Key first, int offset) { return static_cast<Key>(static_cast<int>(first) + offset); }

Key keyFromCode(const char* code) {
    const size_t length = std::strlen(code);
    if (length == 4 && std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z')
        return offsetKey(Key::A, code[3] - 'A');
    if (length == 6 && std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9')
        return offsetKey(Key::Alpha0, code[5] - '0');
    if ((length == 2 || length == 3) && code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
        const int number = length == 2 ? code[1] - '0' : (code[1] - '0') * 10 + (code[2] - '0');
        if (number >= 1 && number <= 12) return offsetKey(Key::F1, number - 1);
    }
    for (const CodeKey& named : namedCodes)
        if (std::strcmp(named.code, code) == 0) return named.key;
    return Key::None;
}

// Keys whose browser default (scrolling, leaving the page's focus, going back) would get in
// the way of play.
bool keepFromPage(Key key) {
    return key == Key::Space || key == Key::Tab || key == Key::Backspace || key == Key::UpArrow ||
           key == Key::DownArrow || key == Key::LeftArrow || key == Key::RightArrow;
}

// A point on the canvas in CSS pixels (origin top-left) to drawable pixels (origin bottom-left).
Vec2 canvasPixels(double cssX, double cssY) {
    double cssWidth = 0, cssHeight = 0;
    int width = 0, height = 0;
    emscripten_get_element_css_size(canvasSelector, &cssWidth, &cssHeight);
    emscripten_get_canvas_element_size(canvasSelector, &width, &height);
    const double sx = cssWidth > 0 ? width / cssWidth : 1, sy = cssHeight > 0 ? height / cssHeight : 1;
    return {static_cast<float>(cssX * sx), static_cast<float>(height - cssY * sy)};
}

} // namespace

struct Input::Devices {
    bool hasOrientation = false;
    // Gravity along the screen's axes as the page shows it, in g.
    Vec3 gravity{0, 0, -1};

    static EM_BOOL key(int type, const EmscriptenKeyboardEvent* event, void* data) {
        const Key key = keyFromCode(event->code);
        if (key == Key::None) return EM_FALSE;
        if (!event->repeat) static_cast<Input*>(data)->injectKey(key, type == EMSCRIPTEN_EVENT_KEYDOWN);
        return keepFromPage(key) ? EM_TRUE : EM_FALSE;
    }

    static EM_BOOL mouse(int type, const EmscriptenMouseEvent* event, void* data) {
        auto* input = static_cast<Input*>(data);
        input->injectMouseMove(canvasPixels(event->targetX, event->targetY));
        // DOM buttons: 0 left, 1 middle, 2 right.
        const int button = event->button == 0 ? 0 : event->button == 2 ? 1 : event->button == 1 ? 2 : -1;
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) input->injectMouseButton(button, true);
        if (type == EMSCRIPTEN_EVENT_MOUSEUP) input->injectMouseButton(button, false);
        return type == EMSCRIPTEN_EVENT_MOUSEMOVE ? EM_FALSE : EM_TRUE;
    }

    static EM_BOOL wheel(int, const EmscriptenWheelEvent* event, void* data) {
        // Pixels, lines or pages; up (negative deltaY) is a positive notch as on the desktop.
        const double perNotch = event->deltaMode == DOM_DELTA_PIXEL ? 100 : event->deltaMode == DOM_DELTA_LINE ? 3 : 1;
        static_cast<Input*>(data)->injectScroll(static_cast<float>(-event->deltaY / perNotch));
        return EM_TRUE;
    }

    static EM_BOOL touch(int type, const EmscriptenTouchEvent* event, void* data) {
        auto* input = static_cast<Input*>(data);
        for (int i = 0; i < event->numTouches; ++i) {
            const EmscriptenTouchPoint& point = event->touches[i];
            if (!point.isChanged) continue;
            const int slot = input->fingerSlot(0, point.identifier, type == EMSCRIPTEN_EVENT_TOUCHSTART);
            if (slot < 0) continue;
            const Vec2 at = canvasPixels(point.targetX, point.targetY);
            switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART: input->injectTouch(slot, TouchPhase::Began, at); break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE: input->injectTouch(slot, TouchPhase::Moved, at); break;
            case EMSCRIPTEN_EVENT_TOUCHEND:
                input->injectTouch(slot, TouchPhase::Ended, at);
                input->releaseFinger(0, point.identifier);
                break;
            default:
                input->injectTouch(slot, TouchPhase::Canceled, at);
                input->releaseFinger(0, point.identifier);
                break;
            }
        }
        // No emulated mouse events and no page scrolling or zooming under the fingers.
        return EM_TRUE;
    }

    static EM_BOOL orientation(int, const EmscriptenDeviceOrientationEvent* event, void* data) {
        Devices& devices = *static_cast<Input*>(data)->devices_;
        // A browser without a sensor may still send one event of zeros; a real one never does.
        if (event->alpha == 0 && event->beta == 0 && event->gamma == 0) return EM_FALSE;
        devices.hasOrientation = true;
        // The device's rotation is z, then x by beta, then y by gamma: gravity along its axes.
        const double beta = event->beta * M_PI / 180, gamma = event->gamma * M_PI / 180;
        const double x = std::cos(beta) * std::sin(gamma), y = -std::sin(beta), z = -std::cos(beta) * std::cos(gamma);
        // Then along the screen's axes, which the browser turns with the device.
        EmscriptenOrientationChangeEvent screen{};
        const double turn =
            emscripten_get_orientation_status(&screen) == EMSCRIPTEN_RESULT_SUCCESS ? screen.orientationAngle * M_PI / 180 : 0;
        devices.gravity = Vec3(static_cast<float>(x * std::cos(turn) - y * std::sin(turn)),
                               static_cast<float>(x * std::sin(turn) + y * std::cos(turn)), static_cast<float>(z));
        return EM_FALSE;
    }

    // Nothing stays held while the page is away: its key and button releases go elsewhere.
    static EM_BOOL blur(int, const EmscriptenFocusEvent*, void* data) {
        auto* input = static_cast<Input*>(data);
        for (size_t k = 0; k < Buttons::count; ++k)
            if (input->keys_.raw[k]) input->keys_.set(k, false);
        for (int b = 0; b < 3; ++b) input->injectMouseButton(b, false);
        for (auto& [slot, finger] : input->fingers_) finger.canceled = true;
        input->fingerSlots_.clear();
        return EM_FALSE;
    }
};

Input::Input(bool readDevices) : readDevices_(readDevices) {
    if (!readDevices_) return;
    devices_ = std::make_unique<Devices>();
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(window, this, true, Devices::key);
    emscripten_set_keyup_callback(window, this, true, Devices::key);
    emscripten_set_mousedown_callback(canvasSelector, this, true, Devices::mouse);
    emscripten_set_mousemove_callback(canvasSelector, this, true, Devices::mouse);
    // Released anywhere on the page, so a drag that leaves the canvas still ends.
    emscripten_set_mouseup_callback(window, this, true, Devices::mouse);
    emscripten_set_wheel_callback(canvasSelector, this, true, Devices::wheel);
    emscripten_set_touchstart_callback(canvasSelector, this, true, Devices::touch);
    emscripten_set_touchmove_callback(canvasSelector, this, true, Devices::touch);
    emscripten_set_touchend_callback(canvasSelector, this, true, Devices::touch);
    emscripten_set_touchcancel_callback(canvasSelector, this, true, Devices::touch);
    emscripten_set_deviceorientation_callback(this, true, Devices::orientation);
    emscripten_set_blur_callback(window, this, true, Devices::blur);
}

Input::~Input() {
    if (!devices_) return;
    const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(window, nullptr, true, nullptr);
    emscripten_set_keyup_callback(window, nullptr, true, nullptr);
    emscripten_set_mousedown_callback(canvasSelector, nullptr, true, nullptr);
    emscripten_set_mousemove_callback(canvasSelector, nullptr, true, nullptr);
    emscripten_set_mouseup_callback(window, nullptr, true, nullptr);
    emscripten_set_wheel_callback(canvasSelector, nullptr, true, nullptr);
    emscripten_set_touchstart_callback(canvasSelector, nullptr, true, nullptr);
    emscripten_set_touchmove_callback(canvasSelector, nullptr, true, nullptr);
    emscripten_set_touchend_callback(canvasSelector, nullptr, true, nullptr);
    emscripten_set_touchcancel_callback(canvasSelector, nullptr, true, nullptr);
    emscripten_set_deviceorientation_callback(nullptr, true, nullptr);
    emscripten_set_blur_callback(window, nullptr, true, nullptr);
}

bool Input::hasAccelerometer() const { return devices_ && devices_->hasOrientation; }

bool Input::hasGameController() const {
    if (!devices_ || emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return false;
    return emscripten_get_num_gamepads() > 0;
}

// The events came in by their callbacks already; only the quit of a closing page is left, and
// a page is closed by the browser, not by the game.
void Input::pollEvents(World&) {}

Vec2 Input::readStick() const {
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return {0, 0};
    const int count = emscripten_get_num_gamepads();
    for (int i = 0; i < count; ++i) {
        EmscriptenGamepadEvent pad{};
        if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected || pad.numAxes < 2)
            continue;
        // The standard mapping's left stick; up reads negative, "Vertical" is positive forward.
        return {static_cast<float>(pad.axis[0]), static_cast<float>(-pad.axis[1])};
    }
    return {0, 0};
}

void Input::readSensor() {
    if (devices_->hasOrientation) sensorAcceleration_ = devices_->gravity;
}

} // namespace engine
