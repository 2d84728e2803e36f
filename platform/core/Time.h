// Game time as the frame loop advances it: scaled game time constant within a
// frame (the fixed time during a fixed step), unscaled time, time scale, fixed
// step and frame counters. Reads the clock of the current World; depends on World.
#pragma once

#include <cstdint>

namespace Engine {

struct Clock {
    double time = 0; // scaled game time at the start of this frame
    double unscaledTime = 0;
    double fixedTime = 0; // time of the last fixed step
    double deltaTime = 0;
    double unscaledDeltaTime = 0;
    double timeScale = 1;
    double fixedDeltaTime = 0.02;
    double maximumDeltaTime = 1.0 / 3.0;
    double realtimeSinceStartup = 0;
    uint64_t frameCount = 0;
    uint64_t fixedStepCount = 0;
    int32_t targetFrameRate = -1;
    bool inFixedStep = false;
};

class Time {
public:
    static float time();      // game time; the fixed time inside a fixed step
    static float deltaTime(); // the fixed step inside a fixed step
    static float unscaledDeltaTime();
    static float unscaledTime();
    static float fixedTime();
    static float fixedDeltaTime();
    static float maximumDeltaTime();
    static float timeScale();
    static float realtimeSinceStartup();
    static uint64_t frameCount();
    static int32_t targetFrameRate();

    static void SetTimeScale(float scale);
    static void SetFixedDeltaTime(float step);
    static void SetMaximumDeltaTime(float step);
    static void SetTargetFrameRate(int32_t fps);

    // Game time with full precision, for schedulers.
    static double PreciseTime();
};

} // namespace Engine
