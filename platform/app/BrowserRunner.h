// Runs the frame loop in the browser: the page calls back once per animation frame, so Run hands
// the loop over and does not return; the end of the run is reported through a callback, and the
// frames go on so the page keeps showing (and answering) the game. The page tells it when it is
// hidden or shown and where the screen's safe area is (woodline_page_* in the module).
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

    // The page went out of sight (pause, save) or came back (go on, the time away not counted).
    void SetHidden(bool hidden);
    // The safe-area insets in CSS pixels, as the page reads them; applied in drawable pixels.
    void SetSafeInsets(double left, double top, double right, double bottom);
    double gameTime() const;

    // The runner the page's calls reach; null before Run.
    static BrowserRunner* Current();

private:
    static void Frame(void* self);
    void Step();
    void ApplyInsets();

    World& world_;
    Window& window_;
    Input& input_;
    RunReport report_;
    bool ended_ = false;
    uint64_t stepsBefore_ = 0;
    double startMs_ = 0, lastMs_ = 0;
    bool hidden_ = false;
    double insets_[4] = {0, 0, 0, 0}; // left, top, right, bottom in CSS pixels
};

} // namespace Engine
