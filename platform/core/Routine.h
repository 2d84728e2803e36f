// Timed routines: C++20 coroutines that a component starts and stops by name.
// A routine awaits WaitForSeconds (game time), NextFixedStep or NextFrame; the
// World resumes it at the matching point of the frame. Depends on the standard library.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace Engine {

struct Clock;

enum class RoutineWait : int32_t { None, Seconds, FixedStep, Frame };

class Routine {
public:
    struct promise_type {
        RoutineWait wait = RoutineWait::None;
        double wakeTime = 0;     // game time, for Seconds
        uint64_t afterFrame = 0; // frame count when suspended, for Seconds and Frame
        uint64_t afterStep = 0;  // fixed step count when suspended, for FixedStep
        std::exception_ptr error;
        // The owning World's clock, set when the routine starts, so the waits need no World lookup.
        const Clock* clock = nullptr;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct NextFixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

} // namespace Engine
