#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class World;

// Where a suspended sequence waits. Seconds run on game time, so a time scale of 0 holds them.
struct WaitState {
    enum class Kind { Running, Seconds, NextFrame, EndOfFrame, Until };
    Kind kind = Kind::Running;
    double resumeAt = 0;   // game time, for Seconds
    uint64_t frame = 0;    // frame in which the sequence suspended
    std::function<bool()> condition;
};

// The return type of a timed sequence: a C++20 coroutine run by the world's scheduler.
class Routine {
public:
    struct promise_type {
        WaitState wait;
        World* world = nullptr;
        std::exception_ptr error;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { if (handle_) handle_.destroy(); }

    Handle release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

private:
    Handle handle_;
};

namespace detail {
void suspendFor(Routine::Handle h, WaitState::Kind kind, double seconds, std::function<bool()> condition);
}

// co_await WaitForSeconds{2};  resumes after 2 s of game time.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { detail::suspendFor(h, WaitState::Kind::Seconds, seconds, {}); }
    void await_resume() const noexcept {}
};

// co_await NextFrame{};  resumes in the next frame, after updates.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { detail::suspendFor(h, WaitState::Kind::NextFrame, 0, {}); }
    void await_resume() const noexcept {}
};

// co_await EndOfFrame{};  resumes after rendering and the GUI pass of this frame.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { detail::suspendFor(h, WaitState::Kind::EndOfFrame, 0, {}); }
    void await_resume() const noexcept {}
};

// co_await WaitUntil{[&]{ return ready; }};  checked once per frame after updates.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition && condition(); }
    void await_suspend(Routine::Handle h) { detail::suspendFor(h, WaitState::Kind::Until, 0, condition); }
    void await_resume() const noexcept {}
};

} // namespace engine
