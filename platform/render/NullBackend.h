// The backend of a world without a GPU: records texture uploads and frames,
// draws nothing. Shared() is the one per process that takes uploads when no
// Renderer is installed. Depends on RenderBackend.
#pragma once

#include "platform/render/RenderBackend.h"

namespace Engine {

class NullBackend final : public RenderBackend {
public:
    // The one Texture2D::Apply uses when no Renderer is installed.
    static NullBackend& Shared();

    bool DrawsFrames() const override { return false; }
    void UploadTexture(const Texture2D& texture, const std::vector<RowSpan>& rows, bool updateMipmaps) override;
    void Draw(const RenderFrame& frame) override;
    std::vector<uint8_t> ReadPixels(int32_t, int32_t) override { return {}; }

    int32_t framesDrawn() const { return frames_; }

private:
    int32_t frames_ = 0;
};

} // namespace Engine
