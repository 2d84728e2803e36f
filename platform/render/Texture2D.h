// An RGBA8 image on the CPU (row 0 at the bottom), pixel reads and writes, and its box-filtered mip chain once a
// backend asks for one; Apply takes the rows changed since the last Apply, and the mip rows under them, and the
// texture waits until a Renderer sends them to its backend before it draws (SendApplied; the waiting list is per
// process, main thread only). Its pixels can be shared read-only with another thread until the next write.
// Depends on Color, RowSpan, GpuResource, RenderBackend and stb_image.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/reflect/Color.h"
#include "platform/render/detail/GpuResource.h"
#include "platform/render/detail/RowSpan.h"

namespace Engine {

class RenderBackend;

class Texture2D : public Object {
public:
    Texture2D(int32_t width, int32_t height, const Color& fill = Color::White(), std::string name = "Texture");
    ~Texture2D() override;
    // Throws std::runtime_error naming the file when it cannot be read.
    static std::unique_ptr<Texture2D> LoadPng(const std::filesystem::path& file);
    // A texture holding `rgba` (width * height * 4 bytes, rows bottom first) without filling it first, as if made
    // and then given SetRgbaBytes; throws std::invalid_argument when the size does not match.
    static std::unique_ptr<Texture2D> FromRgba(int32_t width, int32_t height, std::vector<uint8_t> rgba,
                                               std::string name);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    bool repeat = true; // wrap mode; false clamps to the edge
    bool filterLinear = true;

    // ---- Pixels (level 0)
    // Coordinates outside the image are clamped for reads and ignored for writes.
    Color GetPixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, const Color& c);
    // `colors` holds w * h values, row by row from the bottom; the rectangle is clipped to the image.
    void SetPixels(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<Color>& colors);
    void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, const Color& c);
    // Whole rows set to one colour: the cheap path for painted bands. Rows that already hold the
    // colour are left alone and stay clean, so repainting a band costs only the rows it changes.
    void FillRows(int32_t firstRow, int32_t rowCount, const Color& c);
    // Every pixel from `width * height * 4` bytes of RGBA rows, bottom row first; throws
    // std::invalid_argument when `size` is not that.
    void SetRgbaBytes(const uint8_t* rgba, size_t size);
    // The four bytes a colour is stored as (each channel clamped to 0..1, rounded to the nearest step).
    // Inline: generators call it for every pixel.
    static void Encode(const Color& c, uint8_t* rgba) {
        rgba[0] = ToByte(c.r);
        rgba[1] = ToByte(c.g);
        rgba[2] = ToByte(c.b);
        rgba[3] = ToByte(c.a);
    }
    // Takes the other texture's size and pixels.
    void CopyFrom(const Texture2D& other);
    // The same with the pixels copied elsewhere beforehand: `pixels` hold other's pixels at its
    // pixelVersion() `version` (copied from SharePixels). When other has been written since, they are
    // dropped and the pixels copied here after all.
    void CopyFrom(const Texture2D& other, std::vector<uint8_t> pixels, uint64_t version);

    // ---- Sharing
    // The pixels as they are now, for reading on any thread: the buffer is shared until this
    // texture's next write, which copies it for itself first. Main thread.
    std::shared_ptr<const std::vector<uint8_t>> SharePixels() const { return pixels_; }
    // Goes up with every write to the pixels: the same value means the same pixels.
    uint64_t pixelVersion() const { return pixelVersion_; }

    // ---- Uploads
    // Takes the changed rows for the next send; also what a later backend sees as current. With
    // `updateMipmaps` the mip chain (when there is one) is rebuilt under every row changed since its last rebuild.
    void Apply(bool updateMipmaps = true);
    // Sends every texture applied since the last send to `backend`: each once, with the rows of all its
    // Applies since, merged. The Renderer calls it before it draws, so an Apply shows in that frame.
    static void SendApplied(RenderBackend& backend);
    // Whether rows of an Apply wait for the next send.
    bool IsWaitingToSend() const { return waiting_; }
    // Mip rows of `level` (1 and up) that the send in progress carries; empty outside one.
    const std::vector<RowSpan>& SendingMipSpans(int32_t level) const;

    bool IsRowDirty(int32_t row) const { return row >= 0 && row < height_ && dirty_[static_cast<size_t>(row)]; }
    // Row runs the last Apply sent, bottom to top; the same whichever backend is active.
    const std::vector<RowSpan>& LastUploadSpans() const { return lastSpans_; }
    int32_t LastUploadRowCount() const;
    int64_t TotalUploadedRows() const { return totalRows_; }
    int32_t ApplyCount() const { return applyCount_; }

    const uint8_t* data() const { return pixels_->data(); }
    const uint8_t* Row(int32_t y) const { return pixels_->data() + static_cast<size_t>(y) * width_ * 4; }
    std::unique_ptr<GpuResource>& gpu() const { return gpu_; }

    // ---- Mip chain
    // Levels 1 and down to 1 x 1 exist only after BuildMipChain; each pixel is the rounded mean of the
    // 2 x 2 block above it (an edge of one pixel repeats). A backend that samples mipmaps builds the
    // chain when it first takes the texture; later Apply(true) calls keep it current row by row.
    bool HasMipChain() const { return !mips_.empty(); }
    // Makes every level afresh from level 0.
    void BuildMipChain() const;
    // 1 + floor(log2(max(width, height))) with a chain, else 1.
    int32_t MipLevelCount() const { return 1 + static_cast<int32_t>(mips_.size()); }
    int32_t MipWidth(int32_t level) const { return std::max(width_ >> level, 1); }
    int32_t MipHeight(int32_t level) const { return std::max(height_ >> level, 1); }
    // Row y of `level` (0 is the image itself); `level` below MipLevelCount().
    const uint8_t* MipRow(int32_t level, int32_t y) const { return MipRows(level, y, 1); }
    // Rows [first, first + count) of `level`, one after another.
    const uint8_t* MipRows(int32_t level, int32_t first, int32_t count) const;
    // Where a send reads mip rows from: `count` rows from `data`, `rowPixels` apart.
    struct RowSource {
        int32_t first = 0, count = 0;
        const uint8_t* data = nullptr;
        int32_t rowPixels = 0;
    };
    // Sources for `rows` of `level` (1 and up), bottom to top, into `out` (cleared first). A row of one
    // colour reads from a level-0 row holding that colour (a band of them end to end from the band above
    // when it is tall enough), so a painted band's mip rows are never written out.
    void MipRowSources(int32_t level, const RowSpan& rows, std::vector<RowSource>& out) const;
    // Rows of `level` (1 and up) that the last Apply rebuilt; empty without a chain or a rebuild.
    const std::vector<RowSpan>& LastMipSpans(int32_t level) const;

private:
    // Rounds half away from zero, as lround does, without the library call: for 0 <= x the
    // fraction x - floor(x) is exact. NaN stores 0.
    static uint8_t ToByte(float v) {
        const float x = (v > 0.0f ? std::min(v, 1.0f) : 0.0f) * 255.0f;
        const auto whole = static_cast<int32_t>(x);
        return static_cast<uint8_t>(whole + (x - static_cast<float>(whole) >= 0.5f ? 1 : 0));
    }

    // The pixels to write: unshared first, the version moved on.
    uint8_t* WritablePixels();
    // Everything CopyFrom takes from the other texture but the pixels.
    void CopyLayout(const Texture2D& other);
    void MarkRows(int32_t first, int32_t last); // inclusive; forgets what the rows were filled with
    bool RowHolds(int32_t y, uint32_t packed) const;
    void UpdateMipChain();
    void DownsampleRow(int32_t level, int32_t y) const;
    void StopWaiting();

    int32_t width_, height_;
    std::shared_ptr<std::vector<uint8_t>> pixels_; // shared only with SharePixels' readers
    uint64_t pixelVersion_ = 0;
    std::vector<uint8_t> dirty_; // one flag per row
    int32_t dirtyLow_ = 0, dirtyHigh_ = -1;
    // Per row: its one colour, tagged, while FillRows knows the row holds only that; 0 when not known.
    std::vector<uint64_t> rowFill_;
    std::vector<RowSpan> lastSpans_;
    int64_t totalRows_ = 0;
    int32_t applyCount_ = 0;
    mutable std::unique_ptr<GpuResource> gpu_;
    // Levels 1.. of the chain, and per level-0 row whether the chain is stale under it.
    mutable std::vector<std::vector<uint8_t>> mips_;
    mutable std::vector<std::vector<uint64_t>> mipFill_; // as rowFill_, per level
    // Per level and row: its bytes not written yet, its colour the one mipFill_ holds. Written when read.
    mutable std::vector<std::vector<uint8_t>> mipUnwritten_;
    mutable std::vector<uint8_t> mipStale_;
    mutable int32_t mipStaleLow_ = 0, mipStaleHigh_ = -1;
    mutable std::vector<std::vector<RowSpan>> mipSpans_;
    std::vector<RowSpan> staleRuns_; // UpdateMipChain's level-0 rows, kept for their storage
    // What the next send carries: level-0 rows and, per level 1.., mip rows of the Applies since the last one.
    std::vector<RowSpan> sendSpans_;
    std::vector<std::vector<RowSpan>> sendMipSpans_;
    bool sendMips_ = false; // one of those Applies updated the mips
    bool waiting_ = false;  // on the list of textures to send
};

} // namespace Engine
