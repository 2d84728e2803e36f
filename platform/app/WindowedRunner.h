// Runs the frame loop in a window: pumps its events into the input system,
// runs a frame (the renderer and GUI draw at their stages), optionally saves
// the last frame as a PNG, swaps, and paces to the target frame rate.
// Depends on platform/core, Window and Screenshot.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/app/HeadlessRunner.h"
#include "platform/app/Window.h"
#include "platform/input/Input.h"

namespace Engine {

class WindowedRunner {
public:
    WindowedRunner(World& world, Window& window, Input& input) : world_(world), window_(window), input_(input) {}

    // Runs `frames` frames (0: until the window closes). A positive `fixedStep` makes every
    // frame that long, as for screenshots and replays; otherwise frames take real time. With a
    // `screenshotPath`, the last frame run is written there: frame `frames`, or the frame after
    // which `until` ended the run.
    RunReport Run(uint64_t frames, double fixedStep, const std::string& screenshotPath = {});
    // Ends the run early when it answers true after a frame.
    std::function<bool()> until;
    // When set, maps each frame's step (measured or fixed) to the one it runs with, so a recording
    // keeps the real steps and a replay runs its recorded ones.
    std::function<double(double)> frameStep;

private:
    World& world_;
    Window& window_;
    Input& input_;
};

} // namespace Engine
