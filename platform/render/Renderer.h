// The render system, per world: installed explicitly, reached as world.Get<Renderer>().
// At the render stage it simulates particles with game time, then gathers a frame from
// the main camera and hands it to its backend (NullBackend until the app sets another).
// Depends on platform/core, Input, the render components and RenderBackend.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/System.h"
#include "platform/core/World.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/detail/RenderFrame.h"

namespace Engine {

class Renderer final : public System {
public:
    explicit Renderer(World& world);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Null restores the NullBackend.
    void SetBackend(std::unique_ptr<RenderBackend> backend);
    RenderBackend& backend() { return *backend_; }

    void Run(FrameStage stage) override;
    void SimulateParticles(float deltaTime);
    // The frame as the main camera sees it at the current screen size; empty lists without a camera.
    RenderFrame BuildFrame() const;
    // Gathers and draws a frame now when the backend draws.
    void Render();
    // RGBA of the last drawn frame at the screen size, bottom row first; empty on the null backend.
    std::vector<uint8_t> ReadPixels();
    // Mesh, sprite and particle draws of the last drawn frame.
    size_t lastDrawCount() const { return lastDrawCount_; }

private:
    World& world_;
    std::unique_ptr<RenderBackend> backend_;
    size_t lastDrawCount_ = 0;
};

} // namespace Engine
