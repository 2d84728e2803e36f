// The fill floor of a frame: every triangle the Renderer gathers (meshes, blob shadows, sprites, particles) drawn
// in the frame's order with one constant-colour program at the screen's own size whatever the scene scale, depth
// test on, no textures, no lighting, no blending. Depends on RenderBackend and a current GL 3.3 context.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/render/RenderBackend.h"

class FlatFillBackend final : public Engine::RenderBackend {
public:
    // Throws std::runtime_error when its program does not build.
    FlatFillBackend();
    ~FlatFillBackend() override;
    FlatFillBackend(const FlatFillBackend&) = delete;
    FlatFillBackend& operator=(const FlatFillBackend&) = delete;

    bool DrawsFrames() const override { return true; }
    // Textures are never sampled here: only the bookkeeping every backend does.
    void UploadTexture(const Engine::Texture2D&, const std::vector<Engine::RowSpan>& rows, bool) override {
        CountUpload(rows);
    }
    void Draw(const Engine::RenderFrame& frame) override;
    std::vector<uint8_t> ReadPixels(int32_t width, int32_t height) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
