// Frames started on a wall clock of a fixed step, as a windowed game's are: what a frame leaves of
// its step is time a worker has that an unpaced headless loop would not give it. Header only.
#pragma once

#include <chrono>
#include <thread>

namespace Bench {

inline double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class FramePacer {
public:
    explicit FramePacer(double step) : step_(step), next_(Now()) {}
    // Returns at the next frame's start; a frame that overran its step starts the next at once.
    void WaitForFrameStart() {
        while (Now() < next_)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        next_ += step_;
    }

private:
    double step_;
    double next_;
};

} // namespace Bench
