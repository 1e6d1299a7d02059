/*
 * Gathers device and injected input between frames and turns it into state that queries read
 * during a frame. The inject calls write raw values or pending changes, and beginFrame latches
 * them. Its order matters: devices are polled first, then keys and buttons are latched, because
 * mouse-made touches and keyboard axes read the latched state, and emulated tilt reads the
 * finished axes last. setScreenAxes skips the latch and takes effect at once.
 */
#include "engine/input/Input.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>

namespace engine {

namespace {

// Names in the order of Key, from Key::A on.
constexpr const char* keyNames[] = {
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u",
    "v", "w", "x", "y", "z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "space", "return", "escape",
    "backspace", "tab", "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt", "up",
    "down", "left", "right", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"};
// Entry i belongs to key value i + 1, so Count is one more than the number of names. A key added
// without a name stops the build here, but two names in swapped order would not.
static_assert(std::size(keyNames) == static_cast<size_t>(Key::Count) - 1, "one name per key");

// Returns the target itself once it is within one step, so the value lands on it exactly instead
// of swinging around it. The step must not be negative.
float moveTowards(float value, float target, float step) {
    if (std::abs(target - value) <= step) return target;
    return value + (target > value ? step : -step);
}

// Stretches the range beyond the dead zone back to 0..1, so output grows from 0 at its edge
// instead of jumping. If the zone were 0.2, an input of -0.6 would give (0.6 - 0.2) / 0.8 = 0.5,
// then -0.5 with its sign restored.
float deadZone(float v) {
    float magnitude = std::abs(v);
    if (magnitude < Input::stickDeadZone) return 0;
    return std::copysign(std::min(1.0f, (magnitude - Input::stickDeadZone) / (1 - Input::stickDeadZone)), v);
}

// Pick the input with the larger deflection, as two devices feed one axis.
float stronger(float a, float b) { return std::abs(b) > std::abs(a) ? b : a; }
float stronger(float a, float b, float c) { return stronger(stronger(a, b), c); }

} // namespace

Key keyFromName(const std::string& name) {
    std::string lower = name;
    // Taking unsigned char keeps bytes above 127 from reaching tolower as negative values, which
    // is undefined behaviour.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (size_t i = 0; i < std::size(keyNames); ++i)
        if (lower == keyNames[i]) return static_cast<Key>(i + 1);
    return Key::None;
}

const char* keyName(Key key) {
    const size_t index = static_cast<size_t>(key);
    return index >= 1 && index <= std::size(keyNames) ? keyNames[index - 1] : "none";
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
    // Edges are kept apart from the level, so a press and release between two latches leaves both
    // marks set although raw ends up false. A repeated down on a held button adds no edge.
    if (isDown && !raw[index]) wentDown[index] = true;
    if (!isDown && raw[index]) wentUp[index] = true;
    raw[index] = isDown;
}

void Input::Buttons::latch() {
    // The level carries on from frame to frame, while the edges are cleared after copying so that
    // each shows for a single frame. A quick tap gives down and up both true with held false.
    held = raw;
    down = wentDown;
    up = wentUp;
    wentDown.reset();
    wentUp.reset();
}

// ---------------------------------------------------------------- queries

bool Input::getKey(Key key) const { return !covered_ && keys_.held[static_cast<size_t>(key)]; }
bool Input::getKeyDown(Key key) const { return !covered_ && keys_.down[static_cast<size_t>(key)]; }
// Releases are reported even while covered_ is set, so a caller that acted on the press can still
// end what it began.
bool Input::getKeyUp(Key key) const { return keys_.up[static_cast<size_t>(key)]; }
bool Input::anyKey() const { return (!covered_ && keys_.held.any()) || mouseButtons_.held.any(); }
bool Input::anyKeyDown() const { return (!covered_ && keys_.down.any()) || mouseButtons_.down.any(); }

bool Input::getMouseButton(int button) const { return button >= 0 && button < 3 && mouseButtons_.held[button]; }
bool Input::getMouseButtonDown(int button) const { return button >= 0 && button < 3 && mouseButtons_.down[button]; }
bool Input::getMouseButtonUp(int button) const { return button >= 0 && button < 3 && mouseButtons_.up[button]; }

// The reference points into touches_, which the next beginFrame rebuilds; copy the Touch to keep
// it longer.
const Touch& Input::getTouch(int index) const {
    if (index < 0 || index >= touchCount())
        throw std::out_of_range("touch index " + std::to_string(index) + " outside 0.." + std::to_string(touchCount() - 1));
    return touches_[index];
}

// An override wins over the devices and over covered_, and is returned unclamped. Otherwise the
// largest deflection counts: keys 0.3, stick -0.8 and screen 0.5 give -0.8.
float Input::drivingAxis(const std::string& name, float keys, float stick, float screen) const {
    if (auto o = axisOverrides_.find(name); o != axisOverrides_.end()) return o->second;
    return covered_ ? 0 : stronger(keys, stick, screen);
}

float Input::getAxis(const std::string& name) const {
    if (name == "Horizontal") return drivingAxis(name, horizontal_.value, stick_.x, screenAxes_.x);
    if (name == "Vertical") return drivingAxis(name, vertical_.value, stick_.y, screenAxes_.y);
    // Looked up before the built-in names, so an injected axis may carry a name of its own without
    // being logged as unknown.
    if (auto o = axisOverrides_.find(name); o != axisOverrides_.end()) return o->second;
    if (name == "Mouse X") return mouse_.delta.x * mouseAxisPerPixel;
    if (name == "Mouse Y") return mouse_.delta.y * mouseAxisPerPixel;
    if (name == "Mouse ScrollWheel") return mouse_.scroll * scrollAxisPerNotch;
    // Each unknown name is logged once, as callers tend to ask for an axis every frame.
    if (std::find(unknownAxesLogged_.begin(), unknownAxesLogged_.end(), name) == unknownAxesLogged_.end()) {
        unknownAxesLogged_.push_back(name);
        Log::error("input: no axis named '" + name + "'");
    }
    return 0;
}

float Input::getAxisRaw(const std::string& name) const {
    if (name == "Horizontal") return drivingAxis(name, horizontal_.raw, stick_.x, screenAxes_.x);
    if (name == "Vertical") return drivingAxis(name, vertical_.raw, stick_.y, screenAxes_.y);
    return getAxis(name);
}

// ---------------------------------------------------------------- injection

void Input::setScreenAxes(Vec2 axes) { screenAxes_ = glm::clamp(axes, Vec2(-1), Vec2(1)); }

void Input::injectKey(Key key, bool down) { keys_.set(static_cast<size_t>(key), down); }
void Input::injectMouseMove(Vec2 position) { mouse_.rawPosition = position; }
void Input::injectMouseButton(int button, bool down) {
    if (button >= 0 && button < 3) mouseButtons_.set(static_cast<size_t>(button), down);
}
// Wheel events add up until the next latch, whereas for mouse moves the last position is enough.
void Input::injectScroll(float notches) { mouse_.rawScroll += notches; }

void Input::injectTouch(int fingerId, TouchPhase phase, Vec2 position) {
    auto found = fingers_.find(fingerId);
    switch (phase) {
    case TouchPhase::Began: {
        Finger f;
        // Equal at the start, so later deltas count from where the finger went down.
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
            // Only marked here: latchTouches erases the finger after reporting its last phase.
            found->second.ended = true;
        }
        break;
    case TouchPhase::Canceled:
        if (found != fingers_.end()) found->second.canceled = true;
        break;
    }
}

// One request is kept per axis until updateAxes, and the latest wins. Injecting and then clearing
// within a frame therefore leaves no override.
void Input::injectAxis(const std::string& name, float value) { pendingAxisChanges_[name] = value; }
void Input::clearInjectedAxis(const std::string& name) { pendingAxisChanges_[name] = std::nullopt; }
void Input::injectAcceleration(Vec3 acceleration) { pendingAcceleration_ = std::optional<Vec3>(acceleration); }
// The outer optional says that a change is waiting, the inner one whether it sets or clears.
// Assigning nullopt directly would empty the outer one and lose the request.
void Input::clearInjectedAcceleration() { pendingAcceleration_ = std::optional<Vec3>(); }

// ---------------------------------------------------------------- devices

int Input::fingerSlot(int64_t touchId, int64_t fingerId, bool create) {
    auto key = std::make_pair(touchId, fingerId);
    if (auto found = fingerSlots_.find(key); found != fingerSlots_.end()) return found->second;
    if (!create) return -1;
    // The lowest id no finger holds, as phones number their touches.
    int slot = 0;
    // Both maps are checked, as fingers_ can still hold a lifted finger whose end has not been
    // reported. With slots 0 and 2 taken, a new touch gets 1.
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

// ---------------------------------------------------------------- per frame

void Input::latchTouches() {
    touches_.clear();
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        Finger& f = it->second;
        // The delta runs from the position last reported, so several moves between frames merge
        // into one.
        Touch t{it->first, TouchPhase::Stationary, f.position, f.position - f.reported};
        bool remove = false;
        if (f.began) {
            // A finger that went down and up between two frames still begins first.
            t.phase = TouchPhase::Began;
            t.deltaPosition = {0, 0};
            // Any ended or canceled mark stays set, so the next latch reports it and removes the
            // finger then.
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

// Plays the left mouse button as finger 0 while no real finger is present. mouseTouchActive_ means
// a touch has begun and not yet ended; mouseTouchEndPending_ means its button was already up when
// it began.
void Input::latchMouseTouch() {
    const Vec2 at = mouse_.position;
    const bool held = mouseButtons_.held[0];
    if (mouseTouchEndPending_) {
        touches_.push_back({0, TouchPhase::Ended, at, at - mouseTouchLast_});
        mouseTouchEndPending_ = mouseTouchActive_ = false;
    } else if (!mouseTouchActive_ && (mouseButtons_.down[0] || held)) {
        touches_.push_back({0, TouchPhase::Began, at, {0, 0}});
        mouseTouchActive_ = true;
        // A click shorter than a frame has down set but not held. Began goes out now and Ended in
        // the next frame, since a touch carries one phase at a time.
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

// Opposite directions cancel to 0, and two keys for the same direction count once. Going through
// getKey makes covered_ silence the keys here too.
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
    // If the sensitivity were 3, a key held at 0.1 s per frame would give 0.3, 0.6, 0.9 and then
    // 1.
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
        const Vec2 stick = readStick();
        stick_ = {deadZone(std::clamp(stick.x, -1.0f, 1.0f)), deadZone(std::clamp(stick.y, -1.0f, 1.0f))};
        readSensor();
    }
    keys_.latch();
    mouseButtons_.latch();
    // Must come before position is overwritten, or the delta would be zero.
    mouse_.delta = mouse_.rawPosition - mouse_.position;
    mouse_.position = mouse_.rawPosition;
    mouse_.scroll = mouse_.rawScroll;
    mouse_.rawScroll = 0;
    latchTouches();
    // Unscaled time keeps the smoothing at the same pace whatever the game's time scale.
    updateAxes(world.time().unscaledDeltaTime());

    if (pendingAcceleration_) {
        injectedAcceleration_ = *pendingAcceleration_;
        pendingAcceleration_.reset();
    }
    // An injected value stays in force over sensor and emulation until it is cleared.
    if (injectedAcceleration_) {
        acceleration_ = *injectedAcceleration_;
    } else if (hasAccelerometer()) {
        acceleration_ = sensorAcceleration_;
    } else {
        // A device lying flat, tilted sideways by "Horizontal" and towards the player by "Vertical".
        // Without the on-screen axes: tilt steering is what feeds them.
        const float sideways = drivingAxis("Horizontal", horizontal_.value, stick_.x, 0);
        const float towards = drivingAxis("Vertical", vertical_.value, stick_.y, 0);
        float roll = glm::radians(sideways * emulatedTiltDegrees);
        float pitch = glm::radians(towards * emulatedTiltDegrees);
        // The vector has length 1 at any tilt. Level gives (0, 0, -1); a roll of 30 degrees alone
        // gives about (0.5, 0, -0.87).
        acceleration_ = {std::sin(roll) * std::cos(pitch), -std::sin(pitch), -std::cos(roll) * std::cos(pitch)};
    }
}

} // namespace engine
