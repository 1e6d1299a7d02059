#pragma once

namespace platform {

// What the driver asks of a vehicle this frame, whatever the control scheme (keyboard, arrow
// buttons, on-screen wheel, tilt, a bot). Control schemes fill it; drive models read nothing
// else. Setters clamp, and a value that is not a number reads as released.
class DriverInput {
public:
    float steer() const { return steer_; }       // -1 full left .. 1 full right
    float throttle() const { return throttle_; } // 0..1, in the direction `reverse` chooses
    float brake() const { return brake_; }       // 0..1 foot brake
    bool handbrake() const { return handbrake_; }
    bool reverse() const { return reverse_; }    // the driver wants to drive backwards
    bool horn() const { return horn_; }

    void setSteer(float value) { steer_ = clamp(value, -1, 1); }
    void setThrottle(float value) { throttle_ = clamp(value, 0, 1); }
    void setBrake(float value) { brake_ = clamp(value, 0, 1); }
    void setHandbrake(bool on) { handbrake_ = on; }
    void setReverse(bool on) { reverse_ = on; }
    void setHorn(bool on) { horn_ = on; }

    // The throttle as one signed pedal, -1 (full backwards) .. 1 (full forwards).
    float pedal() const { return reverse_ ? -throttle_ : throttle_; }
    void setPedal(float value) {
        const float p = clamp(value, -1, 1);
        reverse_ = p < 0;
        throttle_ = p < 0 ? -p : p;
    }

private:
    static float clamp(float value, float low, float high) {
        if (!(value == value)) return 0; // not a number
        return value < low ? low : value > high ? high : value;
    }
    float steer_ = 0;
    float throttle_ = 0;
    float brake_ = 0;
    bool handbrake_ = false;
    bool reverse_ = false;
    bool horn_ = false;
};

} // namespace platform
