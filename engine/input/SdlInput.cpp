// The desktop backend of Input: SDL's event queue, game controllers and motion sensor.
#include "engine/input/Input.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <SDL.h>

#include <vector>

namespace engine {

// The open SDL handles, owned by Input and closed in its destructor. controllers keeps the order
// of connection, and readStick uses the front one. sensor stays null when no accelerometer could
// be opened.
struct Input::Devices {
    std::vector<SDL_GameController*> controllers;
    SDL_Sensor* sensor = nullptr;
};

namespace {

struct ScancodeKey {
    SDL_Scancode scancode;
    Key key;
};

// Scancodes outside the runs that keyFromScancode computes. 0 is here because SDL numbers it after
// 9, while Key puts Alpha0 before Alpha1.
constexpr ScancodeKey namedScancodes[] = {
    {SDL_SCANCODE_0, Key::Alpha0},      {SDL_SCANCODE_SPACE, Key::Space},     {SDL_SCANCODE_RETURN, Key::Return},
    {SDL_SCANCODE_ESCAPE, Key::Escape}, {SDL_SCANCODE_BACKSPACE, Key::Backspace}, {SDL_SCANCODE_TAB, Key::Tab},
    {SDL_SCANCODE_LSHIFT, Key::LeftShift}, {SDL_SCANCODE_RSHIFT, Key::RightShift},
    {SDL_SCANCODE_LCTRL, Key::LeftControl}, {SDL_SCANCODE_RCTRL, Key::RightControl},
    {SDL_SCANCODE_LALT, Key::LeftAlt},  {SDL_SCANCODE_RALT, Key::RightAlt},   {SDL_SCANCODE_UP, Key::UpArrow},
    {SDL_SCANCODE_DOWN, Key::DownArrow}, {SDL_SCANCODE_LEFT, Key::LeftArrow}, {SDL_SCANCODE_RIGHT, Key::RightArrow},
    // A phone's back button is the game's Escape.
    {SDL_SCANCODE_AC_BACK, Key::Escape},
};

Key offsetKey(Key first, int offset) { return static_cast<Key>(static_cast<int>(first) + offset); }

// Letters, 1 to 9 and F1 to F12 are consecutive in both SDL and Key, so the distance from the
// first carries over: SDL_SCANCODE_C is 2 past A, giving Key::A + 2 = Key::C. Reordering those
// runs in Key would break this.
Key keyFromScancode(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return offsetKey(Key::A, code - SDL_SCANCODE_A);
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return offsetKey(Key::Alpha1, code - SDL_SCANCODE_1);
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return offsetKey(Key::F1, code - SDL_SCANCODE_F1);
    for (const ScancodeKey& named : namedScancodes)
        if (named.scancode == code) return named.key;
    return Key::None;
}

// Falls back to the window under the mouse, then the one with keyboard focus, when the id is 0 or
// no longer names a window. The result can still be null, which both converters below accept.
SDL_Window* windowOf(uint32_t id) {
    SDL_Window* w = id ? SDL_GetWindowFromID(id) : nullptr;
    return w ? w : SDL_GetMouseFocus() ? SDL_GetMouseFocus() : SDL_GetKeyboardFocus();
}

// Window points (origin top-left) to drawable pixels (origin bottom-left).
Vec2 toPixels(SDL_Window* window, float x, float y) {
    if (!window) return {x, y};
    int points_w = 0, points_h = 0, pixels_w = 0, pixels_h = 0;
    SDL_GetWindowSize(window, &points_w, &points_h);
    SDL_GetWindowSizeInPixels(window, &pixels_w, &pixels_h);
    // Points and pixels differ on high-density screens. With a window of 800x600 points and
    // 1600x1200 pixels, (100, 50) becomes (200, 1200 - 100) = (200, 1100). A zero size keeps the
    // scale at 1 instead of dividing by zero.
    float sx = points_w > 0 ? static_cast<float>(pixels_w) / points_w : 1;
    float sy = points_h > 0 ? static_cast<float>(pixels_h) / points_h : 1;
    return {x * sx, pixels_h - y * sy};
}

// SDL gives fingers as fractions of the window from its top-left corner: (0.25, 0.25) in 1600x1200
// pixels becomes (400, 900). Without a window the result is (0, 0).
Vec2 normalizedToPixels(SDL_Window* window, float x, float y) {
    int w = 0, h = 0;
    if (window) SDL_GetWindowSizeInPixels(window, &w, &h);
    return {x * w, (1 - y) * h};
}

} // namespace

Input::Input(bool readDevices) : readDevices_(readDevices) {
    if (!readDevices_) return;
    devices_ = std::make_unique<Devices>();
    // The mouse becomes a touch here, not in SDL; touches still move the SDL mouse, which is ignored.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR | SDL_INIT_EVENTS) != 0) {
        Log::warning(std::string("input: no game controllers or sensors: ") + SDL_GetError());
        // Keyboard, mouse and touch need only the event subsystem, so it is tried alone. If that
        // fails too, Input carries on as if built with readDevices false.
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
            readDevices_ = false;
            devices_.reset();
        }
        return;
    }
    // Takes the first accelerometer that actually opens. Controllers need no such scan: SDL queues
    // an added event for those already connected.
    for (int i = 0; i < SDL_NumSensors(); ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
            devices_->sensor = SDL_SensorOpen(i);
            if (devices_->sensor) break;
        }
}

Input::~Input() {
    if (!devices_) return;
    // Handles are closed before their subsystems shut down.
    for (SDL_GameController* c : devices_->controllers) SDL_GameControllerClose(c);
    if (devices_->sensor) SDL_SensorClose(devices_->sensor);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR | SDL_INIT_EVENTS);
}

bool Input::hasAccelerometer() const { return devices_ && devices_->sensor; }
bool Input::hasGameController() const { return devices_ && !devices_->controllers.empty(); }

void Input::pollEvents(World& world) {
    SDL_Event event;
    // Empties the whole queue, so nothing waits for a later frame. Listeners get every event after
    // Input has handled it, including types it ignores. They must not add listeners from here, as
    // growing listeners_ would invalidate the loop.
    while (SDL_PollEvent(&event)) {
        handleEvent(world, event);
        for (auto& listener : listeners_) listener(event);
    }
}

void Input::handleEvent(World& world, const SDL_Event& event) {
    std::vector<SDL_GameController*>& controllers = devices_->controllers;
    switch (event.type) {
    case SDL_QUIT: world.quit(); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // A held key makes SDL send repeated key-downs; only the real press and release go on.
        if (!event.key.repeat) injectKey(keyFromScancode(event.key.keysym.scancode), event.type == SDL_KEYDOWN);
        break;
    case SDL_MOUSEMOTION:
        // Events with this id are made by SDL from a finger, which also arrives as SDL_FINGER
        // events and would otherwise count twice.
        if (event.motion.which != SDL_TOUCH_MOUSEID)
            injectMouseMove(toPixels(windowOf(event.motion.windowID), static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.which == SDL_TOUCH_MOUSEID) break;
        // Moves first, so the click lands where it happened even without a motion event before it.
        injectMouseMove(toPixels(windowOf(event.button.windowID), static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
        int button = event.button.button == SDL_BUTTON_LEFT ? 0 : event.button.button == SDL_BUTTON_RIGHT ? 1 : event.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        injectMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    case SDL_MOUSEWHEEL:
        // A flipped wheel reports its values negated, so the sign is turned back. preciseY keeps
        // fractions of a notch.
        if (event.wheel.which != SDL_TOUCH_MOUSEID)
            injectScroll(event.wheel.preciseY * (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: fingerEvent(event); break;
    case SDL_CONTROLLERDEVICEADDED:
        // Here which is a device index, but in the removed event it is an instance id, hence the
        // lookup through the joystick below.
        if (auto* c = SDL_GameControllerOpen(event.cdevice.which)) controllers.push_back(c);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        for (auto it = controllers.begin(); it != controllers.end(); ++it) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == event.cdevice.which) {
                SDL_GameControllerClose(*it);
                // Erasing invalidates the iterator, so the loop must end right after.
                controllers.erase(it);
                break;
            }
        }
        break;
    default: break;
    }
}

void Input::fingerEvent(const SDL_Event& event) {
    const SDL_TouchFingerEvent& f = event.tfinger;
    Vec2 at = normalizedToPixels(windowOf(f.windowID), f.x, f.y);
    // Only a finger going down may claim a slot. Motion or release of a finger without one yields
    // a negative slot and is dropped.
    int slot = fingerSlot(f.touchId, f.fingerId, event.type == SDL_FINGERDOWN);
    if (slot < 0) return;
    if (event.type == SDL_FINGERDOWN) injectTouch(slot, TouchPhase::Began, at);
    if (event.type == SDL_FINGERMOTION) injectTouch(slot, TouchPhase::Moved, at);
    if (event.type == SDL_FINGERUP) {
        injectTouch(slot, TouchPhase::Ended, at);
        // Comes after Ended, which still needs the slot; a later touch reusing these SDL ids is
        // then looked up afresh.
        releaseFinger(f.touchId, f.fingerId);
    }
}

Vec2 Input::readStick() const {
    // When the front controller is unplugged, the next one connected takes over.
    if (devices_->controllers.empty()) return {0, 0};
    SDL_GameController* c = devices_->controllers.front();
    float x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0f;
    float y = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY) / 32767.0f;
    // Stick up reads negative in SDL; "Vertical" is positive forward.
    return {x, -y};
}

void Input::readSensor() {
    if (!devices_->sensor) return;
    float data[3] = {0, 0, 0};
    // Lying flat face up, the sensor reads about (0, 0, 9.8), which becomes (0, 0, -1). A failed
    // read keeps the previous value.
    if (SDL_SensorGetData(devices_->sensor, data, 3) == 0)
        // SDL reports the push away from the earth in m/s^2; the game wants gravity in g.
        sensorAcceleration_ = -Vec3(data[0], data[1], data[2]) / SDL_STANDARD_GRAVITY;
}

} // namespace engine
