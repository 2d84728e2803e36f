#include "platform/app/BrowserRunner.h"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>

#include "platform/services/BrowserStorage.h"

namespace Engine {

namespace {
BrowserRunner* current = nullptr;
} // namespace

BrowserRunner* BrowserRunner::Current() { return current; }

void BrowserRunner::Run() {
    current = this;
    stepsBefore_ = world_.clock().fixedStepCount;
    startMs_ = lastMs_ = emscripten_get_now();
    // The page sends the insets it knows now, before the first frame lays the HUD out.
    EM_ASM({
        Module.woodlineRunning = true;
        if (Module.woodlineSendInsets) Module.woodlineSendInsets();
    });
    // Frame rate 0: requestAnimationFrame paces the loop. The simulated infinite loop keeps this
    // call's stack (and the caller's objects on it) alive while the page runs frames.
    emscripten_set_main_loop_arg(&BrowserRunner::Frame, this, 0, 1);
    std::abort(); // not reached
}

void BrowserRunner::Frame(void* self) { static_cast<BrowserRunner*>(self)->Step(); }

void BrowserRunner::SetHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    if (hidden) {
        // The page may not come back (a phone closes hidden tabs): the store reaches IndexedDB now.
        emscripten_pause_main_loop();
        BrowserStorage::Persist();
    } else {
        lastMs_ = emscripten_get_now();
        emscripten_resume_main_loop();
    }
}

void BrowserRunner::SetSafeInsets(double left, double top, double right, double bottom) {
    insets_[0] = left;
    insets_[1] = top;
    insets_[2] = right;
    insets_[3] = bottom;
}

double BrowserRunner::gameTime() const { return world_.clock().time; }

void BrowserRunner::ApplyInsets() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_.sdlWindow(), &w, &h);
    const float k = static_cast<float>(window_.drawableWidth()) / static_cast<float>(std::max(w, 1));
    input_.SetSafeInsets({static_cast<float>(insets_[0]) * k, static_cast<float>(insets_[3]) * k},
                         {static_cast<float>(insets_[2]) * k, static_cast<float>(insets_[1]) * k});
}

void BrowserRunner::Step() {
    if (hidden_) return; // a frame already queued when the page hid
    window_.PumpEvents();
    input_.SetScreenSize(window_.drawableWidth(), window_.drawableHeight());
    ApplyInsets();
    const double now = emscripten_get_now();
    // A tab in the background gets no frames; do not let the pause become one long step.
    const double dt = std::min((now - lastMs_) / 1000.0, 0.25);
    lastMs_ = now;
    world_.RunFrame(dt);
    if (++report_.frames == 1) {
        // The page hides its loading line and takes the load-to-first-frame time.
        EM_ASM({
            if (Module.onFirstFrame) Module.onFirstFrame();
        });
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

// The page's calls into the game (exported by name).
extern "C" {
EMSCRIPTEN_KEEPALIVE void woodline_page_hidden(int hidden) {
    if (auto* r = Engine::BrowserRunner::Current()) r->SetHidden(hidden != 0);
}
EMSCRIPTEN_KEEPALIVE void woodline_page_insets(double left, double top, double right, double bottom) {
    if (auto* r = Engine::BrowserRunner::Current()) r->SetSafeInsets(left, top, right, bottom);
}
EMSCRIPTEN_KEEPALIVE double woodline_page_game_time() {
    auto* r = Engine::BrowserRunner::Current();
    return r ? r->gameTime() : 0;
}
}
