// The backend of a world without a GPU: records texture uploads and frames,
// draws nothing. Depends on RenderBackend.
#pragma once

#include "platform/render/RenderBackend.h"

namespace Engine {

class NullBackend final : public RenderBackend {
public:
    bool DrawsFrames() const override { return false; }
    void UploadTexture(const Texture2D& texture, const std::vector<RowSpan>& rows, bool updateMipmaps) override;
    void Draw(const RenderFrame& frame) override;
    std::vector<uint8_t> ReadPixels(int32_t, int32_t) override { return {}; }

    int32_t framesDrawn() const { return frames_; }

private:
    int32_t frames_ = 0;
};

} // namespace Engine
