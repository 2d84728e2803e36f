// A wait of some seconds of game time, or none, for a timed routine to await: none
// resumes it on the next frame. Depends on platform/core's routines.
#pragma once

#include <optional>

#include "platform/core/Routine.h"

namespace CoreKit {

class OptionalWait {
public:
    OptionalWait() = default; // none
    explicit OptionalWait(float seconds) : seconds_(seconds) {}

    explicit operator bool() const { return seconds_.has_value(); }
    // The seconds of the wait; none has none.
    std::optional<float> Seconds() const { return seconds_; }

    bool await_ready() const noexcept { return false; }
    void await_suspend(Engine::Routine::Handle h) const noexcept {
        if (seconds_)
            Engine::WaitForSeconds{*seconds_}.await_suspend(h);
        else
            Engine::NextFrame{}.await_suspend(h);
    }
    void await_resume() const noexcept {}

private:
    std::optional<float> seconds_;
};

} // namespace CoreKit
