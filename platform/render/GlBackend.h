// Draws frames with OpenGL 3.3 core (GLSL that compiles as GLSL ES 3.00 too): instanced mesh draws through program
// variants per surface, far copies of small boxes as ray-cast rectangles, sprite and particle quads, blob shadows, a
// scene smaller than the screen in a target of its own scaled up over it, GPU copies of meshes and textures. Create
// it once a GL context is current; keep that context alive while it lives. Depends on SDL2's GL headers, RenderBackend.
#pragma once

#include <memory>

#include "platform/render/RenderBackend.h"

namespace Engine {

class GlBackend final : public RenderBackend {
public:
    // `gles` picks the GLSL ES 3.00 header. Throws std::runtime_error when a program does not build.
    explicit GlBackend(bool gles = false);
    ~GlBackend() override;
    GlBackend(const GlBackend&) = delete;
    GlBackend& operator=(const GlBackend&) = delete;

    bool DrawsFrames() const override { return true; }
    // The GL name of a texture's copy on the device; 0 until a GL backend has uploaded it.
    static uint64_t TextureName(const Texture2D& texture);
    void UploadTexture(const Texture2D& texture, const std::vector<RowSpan>& rows, bool updateMipmaps) override;
    void Draw(const RenderFrame& frame) override;
    std::vector<uint8_t> ReadPixels(int32_t width, int32_t height) override;
    // Mesh draw calls of the last frame: one per run of draws sharing a mesh, sub-mesh and surface.
    int32_t lastMeshCalls() const;
    // Triangles of the last frame: of mesh draws (every instance counted), and of the blob, sprite
    // and particle quads.
    int64_t lastMeshTriangles() const;
    int64_t lastQuadTriangles() const;
    // Copies of small boxes drawn as one ray-cast rectangle each in the last frame.
    int32_t lastStandIns() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Engine
