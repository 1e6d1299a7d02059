#pragma once
#include <cstdint>

namespace engine {

// The world's clocks. Frame time is real time (capped) times the time scale; inside a fixed
// step it reads as the fixed step. Game time is the sum of scaled frame times.
class Time {
public:
    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    double time() const { return inFixedStep_ ? fixedTime_ : time_; }
    double unscaledTime() const { return unscaledTime_; }
    uint64_t frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixedStep_; }
    static constexpr float maximumDeltaTime = 1.0f / 3.0f;

private:
    friend class World;
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    float fixedDeltaTime_ = 0.02f;
    float timeScale_ = 1;
    double time_ = 0;
    double fixedTime_ = 0;
    double unscaledTime_ = 0;
    double fixedAccumulator_ = 0;
    uint64_t frameCount_ = 0;
    bool inFixedStep_ = false;
};

} // namespace engine
