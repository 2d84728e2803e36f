#include "platform/app/HeadlessRunner.h"

#include <chrono>

#include <nlohmann/json.hpp>

namespace Engine {

std::string RunReport::ToJson() const {
    nlohmann::json j{{"frames", frames}, {"fixedSteps", fixedSteps}, {"gameTime", gameTime}, {"wallTime", wallSeconds}};
    return j.dump();
}

RunReport HeadlessRunner::Run(uint64_t frames) {
    auto start = std::chrono::steady_clock::now();
    uint64_t stepsBefore = world_.clock().fixedStepCount;
    for (uint64_t i = 0; i < frames; ++i) world_.RunFrame(frameStep_);
    RunReport r;
    r.frames = frames;
    r.fixedSteps = world_.clock().fixedStepCount - stepsBefore;
    r.gameTime = world_.clock().time;
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

} // namespace Engine
