// Runs the frame loop without a window at a fixed frame step, so a run with the
// same seed repeats bit for bit; writes the run report line with nlohmann-json.
// Depends on platform/core.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/World.h"

namespace Engine {

struct RunReport {
    uint64_t frames = 0;
    uint64_t fixedSteps = 0;
    double gameTime = 0;
    double wallSeconds = 0;
    std::string ToJson() const;
};

class HeadlessRunner {
public:
    explicit HeadlessRunner(World& world, double frameStep = 1.0 / 60.0) : world_(world), frameStep_(frameStep) {}
    RunReport Run(uint64_t frames);
    // Runs until `done` answers true after a frame, or `maxFrames` frames have run.
    RunReport RunUntil(const std::function<bool()>& done, uint64_t maxFrames);
    // When set, maps the fixed step to the step each frame runs with (a replayed recording's own).
    std::function<double(double)> frameStep;

private:
    World& world_;
    double frameStep_;
};

} // namespace Engine
