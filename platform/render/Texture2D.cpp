#include "platform/render/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <stb_image.h>

#include "platform/render/NullBackend.h"
#include "platform/render/Renderer.h"

namespace Engine {
namespace {
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
void Pack(const Color& c, uint8_t* p) {
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}
} // namespace

Texture2D::Texture2D(int32_t width, int32_t height, const Color& fill, std::string name)
    : Object(std::move(name)), width_(std::max(width, 1)), height_(std::max(height, 1)),
      pixels_(static_cast<size_t>(width_) * height_ * 4), dirty_(static_cast<size_t>(height_), 0) {
    FillRows(0, height_, fill);
}

std::unique_ptr<Texture2D> Texture2D::LoadPng(const std::filesystem::path& file) {
    int w = 0, h = 0, channels = 0;
    stbi_set_flip_vertically_on_load(1); // our row 0 is the bottom one
    stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        throw std::runtime_error(file.string() + ": cannot read the image (" + (why ? why : "unknown") + ")");
    }
    auto t = std::make_unique<Texture2D>(w, h, Color::Clear(), file.filename().string());
    std::memcpy(t->pixels_.data(), data, t->pixels_.size());
    stbi_image_free(data);
    return t;
}

Color Texture2D::GetPixel(int32_t x, int32_t y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixel(int32_t x, int32_t y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Pack(c, &pixels_[(static_cast<size_t>(y) * width_ + x) * 4]);
    MarkRows(y, y);
}

void Texture2D::SetPixels(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<Color>& colors) {
    if (w <= 0 || h <= 0) return;
    if (colors.size() < static_cast<size_t>(w) * h) throw std::invalid_argument("Texture2D::SetPixels: fewer colours than pixels");
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int32_t x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
    if (x0 >= x1 || y0 >= y1) return;
    for (int32_t yy = y0; yy < y1; ++yy) {
        uint8_t* row = &pixels_[static_cast<size_t>(yy) * width_ * 4];
        const Color* src = &colors[static_cast<size_t>(yy - y) * w + (x0 - x)];
        for (int32_t xx = x0; xx < x1; ++xx) Pack(*src++, row + xx * 4);
    }
    MarkRows(y0, y1 - 1);
}

void Texture2D::FillRect(int32_t x, int32_t y, int32_t w, int32_t h, const Color& c) {
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int32_t x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
    if (x0 >= x1 || y0 >= y1) return;
    uint8_t px[4];
    Pack(c, px);
    for (int32_t yy = y0; yy < y1; ++yy) {
        uint8_t* row = &pixels_[static_cast<size_t>(yy) * width_ * 4];
        for (int32_t xx = x0; xx < x1; ++xx) std::memcpy(row + xx * 4, px, 4);
    }
    MarkRows(y0, y1 - 1);
}

void Texture2D::FillRows(int32_t firstRow, int32_t rowCount, const Color& c) {
    const int32_t y0 = std::max(firstRow, 0), y1 = std::min(firstRow + rowCount, height_);
    if (y0 >= y1) return;
    uint8_t px[4];
    Pack(c, px);
    uint8_t* first = &pixels_[static_cast<size_t>(y0) * width_ * 4];
    // One row by pixels, the rest by whole-row copies.
    for (int32_t xx = 0; xx < width_; ++xx) std::memcpy(first + xx * 4, px, 4);
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    for (int32_t yy = y0 + 1; yy < y1; ++yy) std::memcpy(first + (yy - y0) * rowBytes, first, rowBytes);
    MarkRows(y0, y1 - 1);
}

void Texture2D::CopyFrom(const Texture2D& other) {
    if (&other == this) return;
    const bool resized = other.width_ != width_ || other.height_ != height_;
    width_ = other.width_;
    height_ = other.height_;
    pixels_ = other.pixels_;
    repeat = other.repeat;
    filterLinear = other.filterLinear;
    if (resized) {
        dirty_.assign(static_cast<size_t>(height_), 0);
        dirtyHigh_ = -1;
        gpu_.reset(); // the backend remakes it at the new size
    }
    MarkRows(0, height_ - 1);
}

void Texture2D::MarkRows(int32_t first, int32_t last) {
    std::fill(dirty_.begin() + first, dirty_.begin() + last + 1, uint8_t{1});
    if (dirtyHigh_ < dirtyLow_) {
        dirtyLow_ = first;
        dirtyHigh_ = last;
    } else {
        dirtyLow_ = std::min(dirtyLow_, first);
        dirtyHigh_ = std::max(dirtyHigh_, last);
    }
}

int32_t Texture2D::LastUploadRowCount() const {
    int32_t n = 0;
    for (auto& s : lastSpans_) n += s.count;
    return n;
}

void Texture2D::Apply(bool updateMipmaps) {
    lastSpans_.clear();
    for (int32_t y = dirtyLow_; y <= dirtyHigh_; ++y) {
        if (!dirty_[static_cast<size_t>(y)]) continue;
        int32_t end = y;
        while (end + 1 <= dirtyHigh_ && dirty_[static_cast<size_t>(end) + 1]) ++end;
        lastSpans_.push_back({y, end - y + 1});
        std::fill(dirty_.begin() + y, dirty_.begin() + end + 1, uint8_t{0});
        y = end;
    }
    dirtyLow_ = 0;
    dirtyHigh_ = -1;
    ++applyCount_;
    const int32_t rows = LastUploadRowCount();
    totalRows_ += rows;
    if (rows == 0) return;
    World* world = World::CurrentOrNull();
    Renderer* r = world ? world->Get<Renderer>() : nullptr;
    RenderBackend& backend = r ? r->backend() : NullBackend::Shared();
    backend.UploadTexture(*this, lastSpans_, updateMipmaps);
}

} // namespace Engine
