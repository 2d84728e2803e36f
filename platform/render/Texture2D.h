// An RGBA8 image on the CPU (row 0 at the bottom) with pixel reads and writes;
// Apply sends only the rows changed since the last Apply to the current World's
// Renderer backend (NullBackend without one). Depends on the engine colour, RowSpan,
// GpuResource, Renderer and stb_image for PNG files.
#pragma once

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

class Texture2D : public Object {
public:
    Texture2D(int32_t width, int32_t height, const Color& fill = Color::White(), std::string name = "Texture");
    // Throws std::runtime_error naming the file when it cannot be read.
    static std::unique_ptr<Texture2D> LoadPng(const std::filesystem::path& file);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    bool repeat = true;     // wrap mode; false clamps to the edge
    bool filterLinear = true;

    // Coordinates outside the image are clamped for reads and ignored for writes.
    Color GetPixel(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, const Color& c);
    // `colors` holds w * h values, row by row from the bottom; the rectangle is clipped to the image.
    void SetPixels(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<Color>& colors);
    void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, const Color& c);
    // Whole rows set to one colour: the cheap path for painted bands.
    void FillRows(int32_t firstRow, int32_t rowCount, const Color& c);
    // Takes the other texture's size and pixels.
    void CopyFrom(const Texture2D& other);

    // Sends the changed rows; also what a later backend sees as current.
    void Apply(bool updateMipmaps = true);

    bool IsRowDirty(int32_t row) const { return row >= 0 && row < height_ && dirty_[static_cast<size_t>(row)]; }
    // Row runs the last Apply sent, bottom to top; the same whichever backend is active.
    const std::vector<RowSpan>& LastUploadSpans() const { return lastSpans_; }
    int32_t LastUploadRowCount() const;
    int64_t TotalUploadedRows() const { return totalRows_; }
    int32_t ApplyCount() const { return applyCount_; }

    const uint8_t* data() const { return pixels_.data(); }
    const uint8_t* Row(int32_t y) const { return pixels_.data() + static_cast<size_t>(y) * width_ * 4; }
    std::unique_ptr<GpuResource>& gpu() const { return gpu_; }

private:
    void MarkRows(int32_t first, int32_t last); // inclusive

    int32_t width_, height_;
    std::vector<uint8_t> pixels_;
    std::vector<uint8_t> dirty_; // one flag per row
    int32_t dirtyLow_ = 0, dirtyHigh_ = -1;
    std::vector<RowSpan> lastSpans_;
    int64_t totalRows_ = 0;
    int32_t applyCount_ = 0;
    mutable std::unique_ptr<GpuResource> gpu_;
};

} // namespace Engine
