#include "engine/input/Input.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

namespace {

struct KeyInfo {
    Key key;
    SDL_Scancode scancode;
    const char* name;
};

const std::vector<KeyInfo>& keyTable() {
    static const std::vector<KeyInfo> table = [] {
        std::vector<KeyInfo> t;
        static const char* letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                        "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
        for (int i = 0; i < 26; ++i)
            t.push_back({static_cast<Key>(static_cast<int>(Key::A) + i), static_cast<SDL_Scancode>(SDL_SCANCODE_A + i), letters[i]});
        static const char* digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        t.push_back({Key::Alpha0, SDL_SCANCODE_0, digits[0]});
        for (int i = 1; i <= 9; ++i)
            t.push_back({static_cast<Key>(static_cast<int>(Key::Alpha0) + i), static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i - 1), digits[i]});
        t.insert(t.end(), {
            {Key::Space, SDL_SCANCODE_SPACE, "space"},
            {Key::Return, SDL_SCANCODE_RETURN, "return"},
            {Key::Escape, SDL_SCANCODE_ESCAPE, "escape"},
            {Key::Backspace, SDL_SCANCODE_BACKSPACE, "backspace"},
            {Key::Tab, SDL_SCANCODE_TAB, "tab"},
            {Key::LeftShift, SDL_SCANCODE_LSHIFT, "left shift"},
            {Key::RightShift, SDL_SCANCODE_RSHIFT, "right shift"},
            {Key::LeftControl, SDL_SCANCODE_LCTRL, "left ctrl"},
            {Key::RightControl, SDL_SCANCODE_RCTRL, "right ctrl"},
            {Key::LeftAlt, SDL_SCANCODE_LALT, "left alt"},
            {Key::RightAlt, SDL_SCANCODE_RALT, "right alt"},
            {Key::UpArrow, SDL_SCANCODE_UP, "up"},
            {Key::DownArrow, SDL_SCANCODE_DOWN, "down"},
            {Key::LeftArrow, SDL_SCANCODE_LEFT, "left"},
            {Key::RightArrow, SDL_SCANCODE_RIGHT, "right"},
        });
        static const char* functionKeys[] = {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"};
        for (int i = 0; i < 12; ++i)
            t.push_back({static_cast<Key>(static_cast<int>(Key::F1) + i), static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i), functionKeys[i]});
        return t;
    }();
    return table;
}

Key keyFromScancode(SDL_Scancode code) {
    // A phone's back button is the game's Escape.
    if (code == SDL_SCANCODE_AC_BACK) return Key::Escape;
    for (auto& k : keyTable())
        if (k.scancode == code) return k.key;
    return Key::None;
}

float moveTowards(float value, float target, float step) {
    if (std::abs(target - value) <= step) return target;
    return value + (target > value ? step : -step);
}

float deadZone(float v) {
    float magnitude = std::abs(v);
    if (magnitude < Input::stickDeadZone) return 0;
    return std::copysign(std::min(1.0f, (magnitude - Input::stickDeadZone) / (1 - Input::stickDeadZone)), v);
}

// Pick the input with the larger deflection, as two devices feed one axis.
float stronger(float a, float b) { return std::abs(b) > std::abs(a) ? b : a; }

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
    float sx = points_w > 0 ? static_cast<float>(pixels_w) / points_w : 1;
    float sy = points_h > 0 ? static_cast<float>(pixels_h) / points_h : 1;
    return {x * sx, pixels_h - y * sy};
}

Vec2 normalizedToPixels(SDL_Window* window, float x, float y) {
    int w = 0, h = 0;
    if (window) SDL_GetWindowSizeInPixels(window, &w, &h);
    return {x * w, (1 - y) * h};
}


} // namespace

Key keyFromName(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (auto& k : keyTable())
        if (lower == k.name) return k.key;
    return Key::None;
}

const char* keyName(Key key) {
    for (auto& k : keyTable())
        if (k.key == key) return k.name;
    return "none";
}

const char* touchPhaseName(TouchPhase phase) {
    switch (phase) {
    case TouchPhase::Began: return "Began";
    case TouchPhase::Moved: return "Moved";
    case TouchPhase::Stationary: return "Stationary";
    case TouchPhase::Ended: return "Ended";
    case TouchPhase::Canceled: return "Canceled";
    }
    return "?";
}

// ---------------------------------------------------------------- edge logic

void Input::Buttons::set(size_t index, bool isDown) {
    if (index >= count) return;
    if (isDown && !raw[index]) wentDown[index] = true;
    if (!isDown && raw[index]) wentUp[index] = true;
    raw[index] = isDown;
}

void Input::Buttons::latch() {
    held = raw;
    down = wentDown;
    up = wentUp;
    wentDown.reset();
    wentUp.reset();
}

// ---------------------------------------------------------------- setup

Input::Input(bool readDevices) : readDevices_(readDevices) {
    if (!readDevices_) return;
    // The mouse becomes a touch here, not in SDL; touches still move the SDL mouse, which is ignored.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR | SDL_INIT_EVENTS) != 0) {
        Log::warning(std::string("input: no game controllers or sensors: ") + SDL_GetError());
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) readDevices_ = false;
        return;
    }
    for (int i = 0; i < SDL_NumSensors(); ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
            sensor_ = SDL_SensorOpen(i);
            if (sensor_) break;
        }
}

Input::~Input() {
    if (!readDevices_) return;
    for (void* c : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
    if (sensor_) SDL_SensorClose(static_cast<SDL_Sensor*>(sensor_));
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR | SDL_INIT_EVENTS);
}

// ---------------------------------------------------------------- queries

bool Input::getKey(Key key) const { return keys_.held[static_cast<size_t>(key)]; }
bool Input::getKeyDown(Key key) const { return keys_.down[static_cast<size_t>(key)]; }
bool Input::getKeyUp(Key key) const { return keys_.up[static_cast<size_t>(key)]; }
bool Input::anyKey() const { return keys_.held.any() || mouseButtons_.held.any(); }
bool Input::anyKeyDown() const { return keys_.down.any() || mouseButtons_.down.any(); }

bool Input::getMouseButton(int button) const { return button >= 0 && button < 3 && mouseButtons_.held[button]; }
bool Input::getMouseButtonDown(int button) const { return button >= 0 && button < 3 && mouseButtons_.down[button]; }
bool Input::getMouseButtonUp(int button) const { return button >= 0 && button < 3 && mouseButtons_.up[button]; }

const Touch& Input::getTouch(int index) const {
    if (index < 0 || index >= touchCount())
        throw std::out_of_range("touch index " + std::to_string(index) + " outside 0.." + std::to_string(touchCount() - 1));
    return touches_[index];
}

float Input::getAxis(const std::string& name) const {
    if (auto o = axisOverrides_.find(name); o != axisOverrides_.end()) return o->second;
    if (name == "Horizontal") return stronger(horizontal_.value, stick_.x);
    if (name == "Vertical") return stronger(vertical_.value, stick_.y);
    if (name == "Mouse X") return mouse_.delta.x * mouseAxisPerPixel;
    if (name == "Mouse Y") return mouse_.delta.y * mouseAxisPerPixel;
    if (name == "Mouse ScrollWheel") return mouse_.scroll * scrollAxisPerNotch;
    if (std::find(unknownAxesLogged_.begin(), unknownAxesLogged_.end(), name) == unknownAxesLogged_.end()) {
        unknownAxesLogged_.push_back(name);
        Log::error("input: no axis named '" + name + "'");
    }
    return 0;
}

float Input::getAxisRaw(const std::string& name) const {
    if (auto o = axisOverrides_.find(name); o != axisOverrides_.end()) return o->second;
    if (name == "Horizontal") return stronger(horizontal_.raw, stick_.x);
    if (name == "Vertical") return stronger(vertical_.raw, stick_.y);
    return getAxis(name);
}

// ---------------------------------------------------------------- injection

void Input::injectKey(Key key, bool down) { keys_.set(static_cast<size_t>(key), down); }
void Input::injectMouseMove(Vec2 position) { mouse_.rawPosition = position; }
void Input::injectMouseButton(int button, bool down) {
    if (button >= 0 && button < 3) mouseButtons_.set(static_cast<size_t>(button), down);
}
void Input::injectScroll(float notches) { mouse_.rawScroll += notches; }

void Input::injectTouch(int fingerId, TouchPhase phase, Vec2 position) {
    auto found = fingers_.find(fingerId);
    switch (phase) {
    case TouchPhase::Began: {
        Finger f;
        f.position = f.reported = position;
        f.began = true;
        fingers_[fingerId] = f;
        break;
    }
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        if (found != fingers_.end() && !found->second.ended) found->second.position = position;
        break;
    case TouchPhase::Ended:
        if (found != fingers_.end()) {
            found->second.position = position;
            found->second.ended = true;
        }
        break;
    case TouchPhase::Canceled:
        if (found != fingers_.end()) found->second.canceled = true;
        break;
    }
}

void Input::injectAxis(const std::string& name, float value) { pendingAxisChanges_[name] = value; }
void Input::clearInjectedAxis(const std::string& name) { pendingAxisChanges_[name] = std::nullopt; }
void Input::injectAcceleration(Vec3 acceleration) { pendingAcceleration_ = std::optional<Vec3>(acceleration); }
void Input::clearInjectedAcceleration() { pendingAcceleration_ = std::optional<Vec3>(); }

// ---------------------------------------------------------------- devices

void Input::pollEvents(World& world) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        handleEvent(world, event);
        for (auto& listener : listeners_) listener(event);
    }
}

void Input::handleEvent(World& world, const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: world.quit(); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (!event.key.repeat) injectKey(keyFromScancode(event.key.keysym.scancode), event.type == SDL_KEYDOWN);
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID)
            injectMouseMove(toPixels(windowOf(event.motion.windowID), static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (event.button.which == SDL_TOUCH_MOUSEID) break;
        injectMouseMove(toPixels(windowOf(event.button.windowID), static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
        int button = event.button.button == SDL_BUTTON_LEFT ? 0 : event.button.button == SDL_BUTTON_RIGHT ? 1 : event.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        injectMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    case SDL_MOUSEWHEEL:
        if (event.wheel.which != SDL_TOUCH_MOUSEID)
            injectScroll(event.wheel.preciseY * (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: fingerEvent(event); break;
    case SDL_CONTROLLERDEVICEADDED:
        if (auto* c = SDL_GameControllerOpen(event.cdevice.which)) controllers_.push_back(c);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
            auto* c = static_cast<SDL_GameController*>(*it);
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == event.cdevice.which) {
                SDL_GameControllerClose(c);
                controllers_.erase(it);
                break;
            }
        }
        break;
    default: break;
    }
}

int Input::fingerSlot(int64_t touchId, int64_t fingerId, bool create) {
    auto key = std::make_pair(touchId, fingerId);
    if (auto found = fingerSlots_.find(key); found != fingerSlots_.end()) return found->second;
    if (!create) return -1;
    // The lowest id no finger holds, as phones number their touches.
    int slot = 0;
    auto taken = [&](int s) {
        if (fingers_.count(s)) return true;
        for (auto& [k, v] : fingerSlots_)
            if (v == s) return true;
        return false;
    };
    while (taken(slot)) ++slot;
    fingerSlots_[key] = slot;
    return slot;
}

void Input::fingerEvent(const SDL_Event& event) {
    const SDL_TouchFingerEvent& f = event.tfinger;
    Vec2 at = normalizedToPixels(windowOf(f.windowID), f.x, f.y);
    int slot = fingerSlot(f.touchId, f.fingerId, event.type == SDL_FINGERDOWN);
    if (slot < 0) return;
    if (event.type == SDL_FINGERDOWN) injectTouch(slot, TouchPhase::Began, at);
    if (event.type == SDL_FINGERMOTION) injectTouch(slot, TouchPhase::Moved, at);
    if (event.type == SDL_FINGERUP) {
        injectTouch(slot, TouchPhase::Ended, at);
        fingerSlots_.erase({f.touchId, f.fingerId});
    }
}

void Input::readController() {
    if (controllers_.empty()) {
        stick_ = {0, 0};
        return;
    }
    auto* c = static_cast<SDL_GameController*>(controllers_.front());
    float x = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX) / 32767.0f;
    float y = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY) / 32767.0f;
    // Stick up reads negative in SDL; "Vertical" is positive forward.
    stick_ = {deadZone(std::clamp(x, -1.0f, 1.0f)), deadZone(std::clamp(-y, -1.0f, 1.0f))};
}

void Input::readSensor() {
    if (!sensor_) return;
    float data[3] = {0, 0, 0};
    if (SDL_SensorGetData(static_cast<SDL_Sensor*>(sensor_), data, 3) == 0)
        // SDL reports the push away from the earth in m/s^2; the game wants gravity in g.
        sensorAcceleration_ = -Vec3(data[0], data[1], data[2]) / SDL_STANDARD_GRAVITY;
}

// ---------------------------------------------------------------- per frame

void Input::latchTouches() {
    touches_.clear();
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        Finger& f = it->second;
        Touch t{it->first, TouchPhase::Stationary, f.position, f.position - f.reported};
        bool remove = false;
        if (f.began) {
            // A finger that went down and up between two frames still begins first.
            t.phase = TouchPhase::Began;
            t.deltaPosition = {0, 0};
            f.began = false;
        } else if (f.canceled) {
            t.phase = TouchPhase::Canceled;
            remove = true;
        } else if (f.ended) {
            t.phase = TouchPhase::Ended;
            remove = true;
        } else if (t.deltaPosition != Vec2(0, 0)) {
            t.phase = TouchPhase::Moved;
        }
        f.reported = f.position;
        touches_.push_back(t);
        it = remove ? fingers_.erase(it) : std::next(it);
    }
    // Fingers take over from the mouse; a button still held begins anew once they are gone.
    if (touches_.empty()) latchMouseTouch();
    else mouseTouchActive_ = mouseTouchEndPending_ = false;
}

void Input::latchMouseTouch() {
    const Vec2 at = mouse_.position;
    const bool held = mouseButtons_.held[0];
    if (mouseTouchEndPending_) {
        touches_.push_back({0, TouchPhase::Ended, at, at - mouseTouchLast_});
        mouseTouchEndPending_ = mouseTouchActive_ = false;
    } else if (!mouseTouchActive_ && (mouseButtons_.down[0] || held)) {
        touches_.push_back({0, TouchPhase::Began, at, {0, 0}});
        mouseTouchActive_ = true;
        mouseTouchEndPending_ = !held;
    } else if (mouseTouchActive_ && held) {
        Vec2 delta = at - mouseTouchLast_;
        touches_.push_back({0, delta != Vec2(0, 0) ? TouchPhase::Moved : TouchPhase::Stationary, at, delta});
    } else if (mouseTouchActive_) {
        touches_.push_back({0, TouchPhase::Ended, at, at - mouseTouchLast_});
        mouseTouchActive_ = false;
    }
    mouseTouchLast_ = at;
}

float Input::keyboardRaw(Key negative1, Key negative2, Key positive1, Key positive2) const {
    float positive = getKey(positive1) || getKey(positive2) ? 1.0f : 0.0f;
    float negative = getKey(negative1) || getKey(negative2) ? 1.0f : 0.0f;
    return positive - negative;
}

void Input::smooth(SmoothAxis& axis, float target, float dt) {
    axis.raw = target;
    if (target == 0) {
        axis.value = moveTowards(axis.value, 0, axisGravity * dt);
        return;
    }
    // Reversing snaps through zero instead of gliding back across it.
    if (axis.value != 0 && (axis.value > 0) != (target > 0)) axis.value = 0;
    axis.value = moveTowards(axis.value, target, axisSensitivity * dt);
}

void Input::updateAxes(float dt) {
    for (auto& [name, change] : pendingAxisChanges_) {
        if (change) axisOverrides_[name] = *change;
        else axisOverrides_.erase(name);
    }
    pendingAxisChanges_.clear();
    smooth(horizontal_, keyboardRaw(Key::A, Key::LeftArrow, Key::D, Key::RightArrow), dt);
    smooth(vertical_, keyboardRaw(Key::S, Key::DownArrow, Key::W, Key::UpArrow), dt);
}

void Input::beginFrame(World& world) {
    if (readDevices_) {
        pollEvents(world);
        readController();
        readSensor();
    }
    keys_.latch();
    mouseButtons_.latch();
    mouse_.delta = mouse_.rawPosition - mouse_.position;
    mouse_.position = mouse_.rawPosition;
    mouse_.scroll = mouse_.rawScroll;
    mouse_.rawScroll = 0;
    latchTouches();
    updateAxes(world.time().unscaledDeltaTime());

    if (pendingAcceleration_) {
        injectedAcceleration_ = *pendingAcceleration_;
        pendingAcceleration_.reset();
    }
    if (injectedAcceleration_) {
        acceleration_ = *injectedAcceleration_;
    } else if (sensor_) {
        acceleration_ = sensorAcceleration_;
    } else {
        // A device lying flat, tilted sideways by "Horizontal" and towards the player by "Vertical".
        float roll = glm::radians(getAxis("Horizontal") * emulatedTiltDegrees);
        float pitch = glm::radians(getAxis("Vertical") * emulatedTiltDegrees);
        acceleration_ = {std::sin(roll) * std::cos(pitch), -std::sin(pitch), -std::cos(roll) * std::cos(pitch)};
    }
}

} // namespace engine
