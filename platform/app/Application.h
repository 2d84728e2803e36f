// Boots the engine for one run: the World, the scene loader with the render
// assets, the input system (fed by a window, a replayed recording or nothing)
// with the UI event system, the renderer and the GUI layer, an optional
// recording of the pointer, the shared random seed and the data folder, and the audio system
// (silent headless; the real output once a window is attached, in the browser at the first touch);
// then loads the first scene. Depends on platform/core, assets, input, render, ui, audio and services.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/assets/SceneLoader.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/PointerScript.h"
#include "platform/render/Renderer.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GuiLayer.h"

struct SDL_Window;

namespace Engine {

struct AppSettings {
    std::optional<uint64_t> seed;
    std::string dataDir;                              // empty: the default app data folder
    std::string mainScene = "scenes/main.scene.json"; // build index 0
    std::string startScene;                           // loaded first instead of build index 0 when set
    std::string replayPath;                           // pointer events come from this recording
    std::string recordPath;                           // pointer events of the run are written here at the end
    int32_t screenWidth = 540;
    int32_t screenHeight = 960;
};

class Application {
public:
    explicit Application(const AppSettings& settings);
    ~Application();

    // Loads the first scene; false (with the error logged) when the file is refused.
    bool Start();
    // Writes the recording if one was asked for; throws std::runtime_error when it cannot.
    void Finish();

    World& world() { return *world_; }
    SceneLoader& loader() { return *loader_; }
    Input& input() { return *input_; }
    // Where pointer events come from when no recording is replayed (a window, the bot).
    void SetLiveInput(InputSource* source);
    // The time step the next frame runs with: a replayed recording's own step for that frame (the
    // fixed step where it has none), else `measured`; a recording keeps it. Runners ask it each frame.
    double FrameStep(double measured);
    // FrameStep as a runner's hook.
    std::function<double(double)> FrameSteps() {
        return [this](double measured) { return FrameStep(measured); };
    }
    // Frames the replayed recording lasted (0 without a replay).
    uint64_t ReplayLength() const { return replay_ ? replay_->Length() : 0; }
    // Draws through OpenGL into this window's context from now on; headless until then.
    void AttachWindow(SDL_Window* window, void* glContext);
    // Back to headless drawing, before the window and its context go.
    void DetachWindow();
    Renderer& renderer() { return *renderer_; }

private:
    AppSettings settings_;
    std::unique_ptr<World> world_;
    std::unique_ptr<SceneLoader> loader_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<EventSystem> events_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<GuiLayer> gui_;
    std::optional<PointerScript> replay_;
    PointerScript recording_;
};

} // namespace Engine
