// Owns the ImGui context of a World: the shared fonts (GuiFonts), the pointer fed from Input, the immediate-GUI
// passes and canvas drawing; renders with the OpenGL3 backend when it has an SDL window, else runs
// headless. Per world: installed explicitly, reached as world.Get<GuiLayer>(). Depends on platform/core,
// platform/input, Gui, the canvas elements it draws, SDL2 and Dear ImGui with its SDL2 and GL3 backends.
#pragma once

#include <cstddef>

#include "platform/core/System.h"
#include "platform/core/World.h"

struct SDL_Window;
union SDL_Event;
struct ImGuiContext;

namespace Engine {

class GuiLayer final : public System {
public:
    // Adds itself to the world's systems and runs a frame at FrameStage::Gui.
    // `window` and `glContext` (SDL_GLContext) are both null for a headless layer.
    GuiLayer(World& world, SDL_Window* window = nullptr, void* glContext = nullptr);
    ~GuiLayer() override;
    GuiLayer(const GuiLayer&) = delete;
    GuiLayer& operator=(const GuiLayer&) = delete;

    // Canvases are drawn whenever there is a window; headless only on request (tests of the drawing).
    bool drawHeadless = false;

    void Run(FrameStage stage) override;

    // The three steps of Frame(), for loops that drive them themselves.
    void BeginFrame();
    void RunPasses();
    void EndFrame();
    void Frame();

    // Hands a window event (keys, text) to ImGui's SDL backend; the pointer comes from Input.
    bool ProcessEvent(const SDL_Event& event);
    // ImGui wants the pointer for one of its own windows.
    bool WantsPointer() const;
    // Vertices of the last frame's draw data; 0 when nothing was drawn.
    size_t LastVertexCount() const { return lastVertices_; }
    bool headless() const { return window_ == nullptr; }

private:
    // The layer's ImGui context, made on first use with the process's shared font atlas.
    ImGuiContext* Context();
    void FeedPointer();
    void DrawCanvases();

    World& world_;
    SDL_Window* window_;
    ImGuiContext* context_ = nullptr;
    bool inFrame_ = false;
    bool releasePending_ = false; // a press and release in one frame: ImGui sees the release a frame later
    float displayWidth_ = 0, displayHeight_ = 0;
    size_t lastVertices_ = 0;
};

} // namespace Engine
