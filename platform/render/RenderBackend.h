// What the Renderer draws through: texture uploads (identical bookkeeping in
// every backend), frames and pixel reads. NullBackend and GlBackend implement it.
// Depends on RenderFrame and RowSpan.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/detail/RenderFrame.h"
#include "platform/render/detail/RowSpan.h"

namespace Engine {

class Texture2D;

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Whether it draws frames; the Renderer skips gathering a frame for one that does not.
    virtual bool DrawsFrames() const = 0;
    // The rows of the texture's Applies since its last upload; with `updateMipmaps` also its SendingMipSpans.
    virtual void UploadTexture(const Texture2D& texture, const std::vector<RowSpan>& rows, bool updateMipmaps) = 0;
    virtual void Draw(const RenderFrame& frame) = 0;
    // RGBA rows of the last frame, bottom row first; empty when nothing is drawn.
    virtual std::vector<uint8_t> ReadPixels(int32_t width, int32_t height) = 0;

    int64_t uploadedRows() const { return uploadedRows_; }
    int32_t uploadCalls() const { return uploadCalls_; }

protected:
    void CountUpload(const std::vector<RowSpan>& rows) {
        ++uploadCalls_;
        for (auto& r : rows)
            uploadedRows_ += r.count;
    }

private:
    int64_t uploadedRows_ = 0;
    int32_t uploadCalls_ = 0;
};

} // namespace Engine
