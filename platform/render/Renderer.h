// The render system, per world, reached as world.Get<Renderer>(). At the render stage it simulates
// particles with game time, sends the textures applied since the last frame to its backend, then gathers a frame from
// the main camera (mesh draws outside its view left out, the rest sorted; blob shadows through a ShadowGrid) for its
// backend (NullBackend until the app sets another). Depends on platform/core, Input, the render components, ShadowGrid
// and RenderBackend.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/System.h"
#include "platform/core/World.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/detail/RenderFrame.h"
#include "platform/render/detail/ShadowGrid.h"

namespace Engine {

class Material;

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
    // Sends the textures applied since the last send, then gathers and draws a frame when the backend draws.
    void Render();
    // Sends the textures applied since the last send to the backend (Texture2D::SendApplied).
    void SendTextures();
    // RGBA of the last drawn frame at the screen size, bottom row first; empty on the null backend.
    std::vector<uint8_t> ReadPixels();
    // The 3D scene is drawn at `scale` of the screen's width and height and scaled up to the screen;
    // with a pixel budget above 0, smaller still where the screen would need more pixels than that.
    // The GUI drawn after it keeps the screen's size. Throws std::out_of_range unless 0 < scale <= 1
    // and the budget is 0 or more.
    void SetSceneScale(float scale, int64_t pixelBudget = 0);
    float sceneScale() const { return sceneScale_; }
    int64_t scenePixelBudget() const { return scenePixelBudget_; }
    // The scene's size in pixels for a screen of `width` x `height`: at least 1 x 1.
    std::pair<int32_t, int32_t> SceneSize(int32_t width, int32_t height) const;
    // Mesh renderers, sprites and particle systems drawn in the last frame.
    size_t lastDrawCount() const { return lastDrawCount_; }

private:
    // Scratch of the frame build, kept so a frame allocates nothing once warm.
    struct Scratch {
        ShadowGrid grid;
        struct Caster {
            int32_t object;
            Bounds bounds; // in the world
            const Mesh* mesh;
        };
        std::vector<Caster> casters;
        std::unordered_map<uint64_t, std::pair<uint64_t, bool>> boxes; // by mesh: its version, whether a box
        std::unordered_map<const Material*, int32_t> surfaceOf;        // this frame's surface of each material
        std::unordered_map<size_t, std::vector<int32_t>> surfacesByHash;
        std::vector<float> surfaceNearest, programNearest;
        std::vector<int32_t> surfaceOrder, surfaceRank;
    };
    void BuildFrame(RenderFrame& f, Scratch& scratch) const;
    // Whether the object's mesh is a box placed square to the world's axes, so it covers its bounds' footprint.
    static bool CoversItsFootprint(const RenderFrame& f, int32_t object, const Mesh& mesh, Scratch& scratch);

    World& world_;
    std::unique_ptr<RenderBackend> backend_;
    RenderFrame frame_;
    Scratch scratch_;
    size_t lastDrawCount_ = 0;
    float sceneScale_ = 1;
    int64_t scenePixelBudget_ = 0;
};

} // namespace Engine
