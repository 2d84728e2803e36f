#include "platform/app/HeadlessRunner.h"

#include <chrono>

#include <nlohmann/json.hpp>

namespace Engine {

std::string RunReport::ToJson() const {
    nlohmann::json j{{"frames", frames}, {"fixedSteps", fixedSteps}, {"gameTime", gameTime}, {"wallTime", wallSeconds}};
    return j.dump();
}

RunReport HeadlessRunner::Run(uint64_t frames) {
    return RunUntil([] { return false; }, frames);
}

RunReport HeadlessRunner::RunUntil(const std::function<bool()>& done, uint64_t maxFrames) {
    auto start = std::chrono::steady_clock::now();
    uint64_t stepsBefore = world_.clock().fixedStepCount;
    uint64_t ran = 0;
    while (ran < maxFrames) {
        world_.RunFrame(frameStep ? frameStep(frameStep_) : frameStep_);
        ++ran;
        if (done()) break;
    }
    RunReport r;
    r.frames = ran;
    r.fixedSteps = world_.clock().fixedStepCount - stepsBefore;
    r.gameTime = world_.clock().time;
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

} // namespace Engine
