#include "platform/app/WindowedRunner.h"

#include <chrono>
#include <thread>

#include "platform/app/detail/Screenshot.h"

namespace Engine {

RunReport WindowedRunner::Run(uint64_t frames, double fixedStep, const std::string& screenshotPath) {
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    auto last = start;
    uint64_t stepsBefore = world_.clock().fixedStepCount;
    RunReport r;
    for (uint64_t i = 0; frames == 0 || i < frames; ++i) {
        if (!window_.PumpEvents()) break;
        input_.SetScreenSize(window_.drawableWidth(), window_.drawableHeight());
        auto now = Clock::now();
        double dt = fixedStep > 0 ? fixedStep : std::chrono::duration<double>(now - last).count();
        last = now;
        if (frameStep) dt = frameStep(dt);
        world_.RunFrame(dt);
        ++r.frames;
        const bool done = until && until();
        // A run that `until` ends early still leaves its last frame.
        if (!screenshotPath.empty() && ((frames != 0 && i + 1 == frames) || done)) {
            auto pixels = Screenshot::ReadFramebuffer(window_.drawableWidth(), window_.drawableHeight());
            Screenshot::WritePng(screenshotPath, window_.drawableWidth(), window_.drawableHeight(), pixels);
        }
        window_.Swap();
        if (done) break;
        int32_t fps = world_.clock().targetFrameRate;
        if (fixedStep <= 0 && fps > 0) {
            auto frameEnd = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            std::this_thread::sleep_until(frameEnd);
        }
    }
    r.fixedSteps = world_.clock().fixedStepCount - stepsBefore;
    r.gameTime = world_.clock().time;
    r.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    return r;
}

} // namespace Engine
