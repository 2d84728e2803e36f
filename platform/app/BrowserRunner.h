// Runs the frame loop in the browser: the page calls back once per animation frame, so Run hands
// the loop over and does not return; the end of the run is reported through a callback, and the
// frames go on so the page keeps showing (and answering) the game.
// Depends on platform/core, Window and emscripten (web build only).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/app/HeadlessRunner.h"
#include "platform/app/Window.h"
#include "platform/input/Input.h"

namespace Engine {

class BrowserRunner {
public:
    BrowserRunner(World& world, Window& window, Input& input) : world_(world), window_(window), input_(input) {}

    // Hands the loop to the page; never returns. Frames take real time between animation frames.
    [[noreturn]] void Run();
    // The run is over once it answers true after a frame.
    std::function<bool()> until;
    // Called once, when `until` first answers true, with the run's report.
    std::function<void(const RunReport&)> onEnd;

private:
    static void Frame(void* self);
    void Step();

    World& world_;
    Window& window_;
    Input& input_;
    RunReport report_;
    bool ended_ = false;
    uint64_t stepsBefore_ = 0;
    double startMs_ = 0, lastMs_ = 0;
};

} // namespace Engine
