#include "platform/app/BrowserRunner.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>

namespace Engine {

void BrowserRunner::Run() {
    stepsBefore_ = world_.clock().fixedStepCount;
    startMs_ = lastMs_ = emscripten_get_now();
    // Frame rate 0: requestAnimationFrame paces the loop. The simulated infinite loop keeps this
    // call's stack (and the caller's objects on it) alive while the page runs frames.
    emscripten_set_main_loop_arg(&BrowserRunner::Frame, this, 0, 1);
    std::abort(); // not reached
}

void BrowserRunner::Frame(void* self) { static_cast<BrowserRunner*>(self)->Step(); }

void BrowserRunner::Step() {
    window_.PumpEvents();
    input_.SetScreenSize(window_.drawableWidth(), window_.drawableHeight());
    const double now = emscripten_get_now();
    // A tab in the background gets no frames; do not let the pause become one long step.
    const double dt = std::min((now - lastMs_) / 1000.0, 0.25);
    lastMs_ = now;
    world_.RunFrame(dt);
    if (++report_.frames == 1) {
        // The page hides its loading line and takes the load-to-first-frame time.
        EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame(); });
    }
    // Stopping the loop would leave the canvas to the browser, which may clear it.
    if (!ended_ && until && until()) {
        ended_ = true;
        report_.fixedSteps = world_.clock().fixedStepCount - stepsBefore_;
        report_.gameTime = world_.clock().time;
        report_.wallSeconds = (emscripten_get_now() - startMs_) / 1000.0;
        if (onEnd) onEnd(report_);
    }
}

} // namespace Engine
