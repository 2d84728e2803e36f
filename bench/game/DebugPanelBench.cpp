// A frame of the main scene with the debug panel, the frame-rate read-out and the value debugger
// open against the same frame with them closed, at 540 x 960 on the GL backend of an offscreen
// window (Mesa), each frame finished on the GPU before the next.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#define GL_GLEXT_PROTOTYPES
#include <SDL_opengl.h>

#include "bench/common/RatioReporter.h"
#include "bench/game/AllComponents.h"
#include "corekit/gui/GUIDebugger.h"
#include "platform/app/Application.h"
#include "platform/app/Window.h"
#include "platform/ui/Button.h"
#include "tests/common/ScratchDir.h"

using namespace Engine;

namespace {

void MainSceneFrame(benchmark::State& state, bool debugOpen) {
    const ScratchDir scratch{"woodline-bench-debug"};
    const auto data = scratch / "data";
    AppSettings s;
    s.seed = 1;
    s.dataDir = data.string();
    {
        Window window("Woodline bench", s.screenWidth, s.screenHeight);
        Application app(s);
        app.AttachWindow(window.sdlWindow(), window.glContext());
        app.input().SetScreenSize(window.drawableWidth(), window.drawableHeight());
        if (!app.Start()) {
            state.SkipWithError("the main scene did not load");
            return;
        }
        auto frame = [&] {
            app.world().RunFrame(1.0 / 60);
            glFinish();
            window.Swap();
        };
        for (int i = 0; i < 10; ++i)
            frame();
        if (debugOpen) {
            // The corner button's authored event, as a tap would raise it.
            Ref<SceneObject> button = app.world().FindByName("Debug Button");
            if (!button) {
                state.SkipWithError("no debug button in the main scene");
                return;
            }
            button->GetComponent<Button>()->Press();
        }
        for (int i = 0; i < 30; ++i)
            frame(); // the read-out's text and the GUI's fonts are warm
        if (debugOpen) {
            Ref<CoreKit::GUIDebugger> debugger = app.world().FindFirst<CoreKit::GUIDebugger>();
            if (!debugger || !debugger->isOpened || debugger->RowCount() != 3) {
                state.SkipWithError("the value debugger is not open with the game's rows");
                return;
            }
        }
        for (auto _ : state)
            frame();
        app.DetachWindow();
        app.Finish();
    }
}

void BM_MainSceneFrame(benchmark::State& state) { MainSceneFrame(state, false); }
void BM_MainSceneFrameDebugOpen(benchmark::State& state) { MainSceneFrame(state, true); }
BENCHMARK(BM_MainSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MainSceneFrameDebugOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Mesa's offscreen GL where there is no display; an X display is used as it is.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Bench::RegisterAllComponents();
    return Bench::RunWithRatios(argc, argv,
                                {{"main scene frame with the debug panel, read-out and value debugger open",
                                  "BM_MainSceneFrameDebugOpen/real_time", "BM_MainSceneFrame/real_time", 1.15}});
}
