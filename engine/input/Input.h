#pragma once
#include "engine/core/MathTypes.h"
#include "engine/core/System.h"

#include <array>
#include <bitset>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

union SDL_Event;

namespace engine {

// Keys the game and its bots may ask about. Layout-independent: a key is where it sits on a
// US keyboard, whatever letter the user's layout prints on it.
enum class Key : uint8_t {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, Escape, Backspace, Tab,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};
// "a", "space", "left shift", "up"...; Key::None for an unknown name.
Key keyFromName(const std::string& name);
const char* keyName(Key key);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
const char* touchPhaseName(TouchPhase phase);

// One finger on the screen this frame. Positions are in drawable pixels with the origin at the
// bottom-left corner of the screen, y up.
struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0, 0};
    Vec2 deltaPosition{0, 0}; // since the previous frame
};

enum class MouseButton { Left = 0, Right = 1, Middle = 2 };

// Keyboard, mouse, touch screen, game controller and accelerometer, read once at the start of
// each frame (step 1). Everything a device can do can also be injected (tests, bots): injected
// events take exactly the same path as real ones and become visible at the next frame start.
class Input : public System {
public:
    // The smoothing of the keyboard part of "Horizontal" and "Vertical", in units per second.
    static constexpr float axisGravity = 3;
    static constexpr float axisSensitivity = 3;
    // Stick deflections below this read 0; the rest is rescaled to 0..1.
    static constexpr float stickDeadZone = 0.19f;
    // "Mouse X"/"Mouse Y" per pixel of mouse movement, "Mouse ScrollWheel" per wheel notch.
    static constexpr float mouseAxisPerPixel = 0.1f;
    static constexpr float scrollAxisPerNotch = 0.1f;
    // Desktop stand-in for the accelerometer: full "Horizontal"/"Vertical" tilts this far.
    static constexpr float emulatedTiltDegrees = 45;

    // readDevices: open the game controllers and the motion sensor and read the window's events
    // every frame (SDL on the desktop, the page's events in the browser: the backend is chosen by
    // the source file built). False for headless runs: then only injected input exists.
    explicit Input(bool readDevices = false);
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // ---- Keys ----
    bool getKey(Key key) const;      // held
    bool getKeyDown(Key key) const;  // went down since the previous frame
    bool getKeyUp(Key key) const;    // went up since the previous frame
    bool anyKey() const;
    bool anyKeyDown() const;

    // ---- Cover: while a screen from outside the game lies over it (a full-screen advert, a
    // platform screen), the game under it reads every key as up, its "Horizontal" and "Vertical"
    // as 0 (keyboard and stick; injected axes stay) and no key going down. Releases still show,
    // so what a press began can end. The cover reads its own keys with coverKeyDown.
    void setCovered(bool covered) { covered_ = covered; }
    bool covered() const { return covered_; }
    bool coverKeyDown(Key key) const { return keys_.down[static_cast<size_t>(key)]; }

    // ---- Axes: "Horizontal", "Vertical", "Mouse X", "Mouse Y", "Mouse ScrollWheel" ----
    // An unknown name logs once and reads 0.
    float getAxis(const std::string& name) const;
    float getAxisRaw(const std::string& name) const;
    // What on-screen driving controls hold on "Horizontal" and "Vertical" (each -1..1), read
    // with the keys and the stick, the strongest winning; kept until set again.
    void setScreenAxes(Vec2 axes);
    Vec2 screenAxes() const { return screenAxes_; }

    // ---- Mouse (positions in drawable pixels, origin bottom-left) ----
    Vec2 mousePosition() const { return mouse_.position; }
    Vec2 mouseDelta() const { return mouse_.delta; }
    float mouseScroll() const { return mouse_.scroll; }
    bool getMouseButton(int button) const;
    bool getMouseButtonDown(int button) const;
    bool getMouseButtonUp(int button) const;

    // ---- Touches ----
    // Fingers on a touch screen; when no finger is down, the left mouse button acts as one
    // touch with fingerId 0.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& getTouch(int index) const; // throws std::out_of_range outside 0..touchCount-1
    const std::vector<Touch>& touches() const { return touches_; }

    // ---- Device acceleration, in g, device axes (x right, y up the screen, z out of it);
    // lying flat face up reads (0, 0, -1). Without a sensor it is emulated: see emulatedTiltDegrees.
    Vec3 acceleration() const { return acceleration_; }
    bool hasAccelerometer() const;
    bool hasGameController() const;

    // ---- Injection ----
    void injectKey(Key key, bool down);
    void injectMouseMove(Vec2 position);
    void injectMouseButton(int button, bool down);
    void injectScroll(float notches);
    // Began puts a finger down, Moved/Stationary move it, Ended lifts it, Canceled loses it.
    void injectTouch(int fingerId, TouchPhase phase, Vec2 position);
    // Overrides both getAxis and getAxisRaw of that axis until cleared.
    void injectAxis(const std::string& name, float value);
    void clearInjectedAxis(const std::string& name);
    // Overrides the sensor (or its emulation) until cleared.
    void injectAcceleration(Vec3 acceleration);
    void clearInjectedAcceleration();

    // Other systems may watch the raw SDL events (window resizes) without polling themselves.
    // The browser backend has no SDL events and never calls them.
    using EventListener = std::function<void(const SDL_Event&)>;
    void addEventListener(EventListener listener) { listeners_.push_back(std::move(listener)); }

    void beginFrame(World& world) override;

private:
    struct Buttons {
        static constexpr size_t count = static_cast<size_t>(Key::Count);
        std::bitset<count> raw, wentDown, wentUp;       // written by events
        std::bitset<count> held, down, up;              // this frame
        void set(size_t index, bool isDown);
        void latch();
    };
    struct Finger {
        Vec2 position{0, 0};
        Vec2 reported{0, 0}; // where the previous frame saw it
        bool began = false;
        bool ended = false;
        bool canceled = false;
    };
    struct Mouse {
        Vec2 rawPosition{0, 0};
        float rawScroll = 0;
        Vec2 position{0, 0};
        Vec2 delta{0, 0};
        float scroll = 0;
    };
    struct SmoothAxis {
        float value = 0;
        float raw = 0;
    };

    // The backend's part, one source file per backend (with the constructor and destructor).
    struct Devices;
    void pollEvents(World& world);
    // The first controller's left stick, x right and y forward, -1..1 before the dead zone.
    Vec2 readStick() const;
    void readSensor();
    void handleEvent(World& world, const SDL_Event& event); // SDL backend only
    void fingerEvent(const SDL_Event& event);               // SDL backend only

    int fingerSlot(int64_t touchId, int64_t fingerId, bool create);
    void releaseFinger(int64_t touchId, int64_t fingerId) { fingerSlots_.erase({touchId, fingerId}); }
    void latchTouches();
    void latchMouseTouch();
    void updateAxes(float dt);
    float keyboardRaw(Key negative1, Key negative2, Key positive1, Key positive2) const;
    static void smooth(SmoothAxis& axis, float target, float dt);

    bool readDevices_ = false;
    bool covered_ = false;
    Buttons keys_;
    Buttons mouseButtons_; // first three bits used
    Mouse mouse_;
    std::map<int, Finger> fingers_;
    std::map<std::pair<int64_t, int64_t>, int> fingerSlots_;
    std::vector<Touch> touches_;
    Vec2 mouseTouchLast_{0, 0};
    bool mouseTouchActive_ = false;
    bool mouseTouchEndPending_ = false; // a click that began and ended between two frames

    SmoothAxis horizontal_, vertical_;
    Vec2 stick_{0, 0};
    Vec2 screenAxes_{0, 0};
    // "Horizontal" or "Vertical": an injected value, else the strongest of keys, stick and screen.
    float drivingAxis(const std::string& name, float keys, float stick, float screen) const;
    std::map<std::string, float> axisOverrides_;
    std::map<std::string, std::optional<float>> pendingAxisChanges_; // nullopt: clear
    mutable std::vector<std::string> unknownAxesLogged_;

    Vec3 acceleration_{0, 0, -1};
    Vec3 sensorAcceleration_{0, 0, -1};
    std::optional<Vec3> injectedAcceleration_;
    std::optional<std::optional<Vec3>> pendingAcceleration_; // inner nullopt: clear

    std::unique_ptr<Devices> devices_; // null unless readDevices
    std::vector<EventListener> listeners_;
};

} // namespace engine
