#include "platform/render/Texture2D.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <stdexcept>

#include <stb_image.h>

#include "platform/render/RenderBackend.h"

namespace Engine {
namespace {

// Marks a rowFill_ entry as known; the low 32 bits are then the row's one colour.
constexpr uint64_t FilledBit = uint64_t{1} << 32;

// The value depends on the machine's byte order, which does not matter: it is only compared with
// other packed values or copied back out as the same four bytes.
uint32_t Packed(const uint8_t* px) {
    uint32_t v;
    std::memcpy(&v, px, 4);
    return v;
}

// `count` pixels of one colour (`out` 4-byte aligned, as every row is): the library's wide 32-bit fill
// where wchar_t is 32 bits, else doubling copies.
void FillPixels(uint8_t* out, size_t count, uint32_t packed) {
    if constexpr (sizeof(wchar_t) == 4) {
        std::wmemset(reinterpret_cast<wchar_t*>(out), static_cast<wchar_t>(packed), count);
    } else {
        std::memcpy(out, &packed, 4);
        const size_t total = count * 4;
        for (size_t done = 4; done < total; done *= 2)
            std::memcpy(out + done, out, std::min(done, total - done));
    }
}

// Moves the runs of set flags in [low, high] into `out`, bottom to top, and clears them.
void TakeRuns(std::vector<uint8_t>& flags, int32_t low, int32_t high, std::vector<RowSpan>& out) {
    for (int32_t y = low; y <= high; ++y) {
        if (!flags[static_cast<size_t>(y)]) continue;
        int32_t end = y;
        while (end + 1 <= high && flags[static_cast<size_t>(end) + 1])
            ++end;
        out.push_back({y, end - y + 1});
        std::fill(flags.begin() + y, flags.begin() + end + 1, uint8_t{0});
        y = end;
    }
}

// Lives for the whole run, so LastMipSpans can return a reference even when it has nothing to
// show.
const std::vector<RowSpan>& NoSpans() {
    static const std::vector<RowSpan> none;
    return none;
}

// Adds `more` to the sorted runs `into`, joining runs that overlap or touch.
void MergeSpans(std::vector<RowSpan>& into, const std::vector<RowSpan>& more) {
    if (more.empty()) return;
    if (into.empty()) {
        into = more;
        return;
    }
    into.insert(into.end(), more.begin(), more.end());
    std::sort(into.begin(), into.end(), [](const RowSpan& a, const RowSpan& b) { return a.first < b.first; });
    size_t kept = 0;
    for (size_t i = 1; i < into.size(); ++i) {
        RowSpan& last = into[kept];
        if (into[i].first <= last.first + last.count) {
            last.count = std::max(last.count, into[i].first + into[i].count - last.first);
        } else {
            into[++kept] = into[i];
        }
    }
    into.resize(kept + 1);
}

// Textures applied since the last send, in the order of their first Apply since. Main thread only.
std::vector<Texture2D*>& Waiting() {
    static std::vector<Texture2D*> waiting;
    return waiting;
}

} // namespace

Texture2D::Texture2D(int32_t width, int32_t height, const Color& fill, std::string name)
    : Object(std::move(name)), width_(std::max(width, 1)), height_(std::max(height, 1)),
      pixels_(std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(width_) * height_ * 4)),
      dirty_(static_cast<size_t>(height_), 0), rowFill_(static_cast<size_t>(height_), 0) {
    uint8_t px[4];
    Encode(fill, px);
    FillPixels(pixels_->data(), static_cast<size_t>(width_) * height_, Packed(px));
    MarkRows(0, height_ - 1); // a new texture uploads whole
    std::fill(rowFill_.begin(), rowFill_.end(), FilledBit | Packed(px));
}

Texture2D::~Texture2D() { StopWaiting(); }

void Texture2D::StopWaiting() {
    if (!waiting_) return;
    auto& list = Waiting();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    waiting_ = false;
    sendSpans_.clear();
    sendMipSpans_.clear();
    sendMips_ = false;
}

std::unique_ptr<Texture2D> Texture2D::LoadPng(const std::filesystem::path& file) {
    int w = 0, h = 0, channels = 0;
    stbi_set_flip_vertically_on_load(1); // our row 0 is the bottom one
    stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        throw std::runtime_error(file.string() + ": cannot read the image (" + (why ? why : "unknown") + ")");
    }
    // stb_image was asked for four channels, so the data is RGBA whatever the file holds.
    // SetRgbaBytes copies it, after which the decoder's buffer can be freed.
    auto t = std::make_unique<Texture2D>(w, h, Color::Clear(), file.filename().string());
    t->SetRgbaBytes(data, static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return t;
}

std::unique_ptr<Texture2D> Texture2D::FromRgba(int32_t width, int32_t height, std::vector<uint8_t> rgba,
                                               std::string name) {
    // Starts as a single pixel so that no full-size buffer is allocated and filled only to be
    // replaced by `rgba`.
    auto t = std::make_unique<Texture2D>(1, 1, Color::White(), std::move(name));
    const size_t expected = static_cast<size_t>(std::max(width, 1)) * std::max(height, 1) * 4;
    if (rgba.size() != expected) {
        throw std::invalid_argument("Texture2D::FromRgba: expected " + std::to_string(expected) + " bytes, got " +
                                    std::to_string(rgba.size()));
    }
    t->width_ = std::max(width, 1);
    t->height_ = std::max(height, 1);
    t->pixels_ = std::make_shared<std::vector<uint8_t>>(std::move(rgba));
    ++t->pixelVersion_; // written once, as SetRgbaBytes would
    // The row tables still have the placeholder's single row; they must reach the new height
    // before MarkRows writes to them.
    t->dirty_.assign(static_cast<size_t>(t->height_), 0);
    t->rowFill_.assign(static_cast<size_t>(t->height_), 0);
    t->dirtyLow_ = 0;
    t->dirtyHigh_ = -1;
    t->MarkRows(0, t->height_ - 1);
    return t;
}

Color Texture2D::GetPixel(int32_t x, int32_t y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p = data() + (static_cast<size_t>(y) * width_ + x) * 4;
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture2D::SetPixel(int32_t x, int32_t y, const Color& c) {
    // Leaves before WritablePixels, so a write outside the image neither copies a shared buffer
    // nor moves the version.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Encode(c, WritablePixels() + (static_cast<size_t>(y) * width_ + x) * 4);
    MarkRows(y, y);
}

void Texture2D::SetPixels(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<Color>& colors) {
    if (w <= 0 || h <= 0) return;
    if (colors.size() < static_cast<size_t>(w) * h)
        throw std::invalid_argument("Texture2D::SetPixels: fewer colours than pixels");
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int32_t x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
    if (x0 >= x1 || y0 >= y1) return;
    uint8_t* pixels = WritablePixels();
    for (int32_t yy = y0; yy < y1; ++yy) {
        uint8_t* row = pixels + static_cast<size_t>(yy) * width_ * 4;
        const Color* src = &colors[static_cast<size_t>(yy - y) * w + (x0 - x)];
        for (int32_t xx = x0; xx < x1; ++xx)
            Encode(*src++, row + xx * 4);
    }
    MarkRows(y0, y1 - 1);
}

void Texture2D::FillRect(int32_t x, int32_t y, int32_t w, int32_t h, const Color& c) {
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int32_t x1 = std::min(x + w, width_), y1 = std::min(y + h, height_);
    if (x0 >= x1 || y0 >= y1) return;
    uint8_t px[4];
    Encode(c, px);
    uint8_t* pixels = WritablePixels();
    for (int32_t yy = y0; yy < y1; ++yy) {
        uint8_t* row = pixels + static_cast<size_t>(yy) * width_ * 4;
        for (int32_t xx = x0; xx < x1; ++xx)
            std::memcpy(row + xx * 4, px, 4);
    }
    MarkRows(y0, y1 - 1);
}

bool Texture2D::RowHolds(int32_t y, uint32_t packed) const {
    const uint8_t* row = Row(y);
    for (int32_t x = 0; x < width_; ++x) {
        if (Packed(row + static_cast<size_t>(x) * 4) != packed) return false;
    }
    return true;
}

void Texture2D::FillRows(int32_t firstRow, int32_t rowCount, const Color& c) {
    const int32_t y0 = std::max(firstRow, 0), y1 = std::min(firstRow + rowCount, height_);
    if (y0 >= y1) return;
    uint8_t px[4];
    Encode(c, px);
    const uint32_t packed = Packed(px);
    const uint64_t filled = FilledBit | packed;
    uint8_t* pixels = nullptr; // taken for writing at the first row that changes
    int32_t runStart = -1;
    // Rows that change are filled a run at a time: the run's rows lie end to end.
    auto endRun = [&](int32_t end) {
        if (runStart < 0) return;
        if (!pixels) pixels = WritablePixels();
        FillPixels(pixels + static_cast<size_t>(runStart) * width_ * 4, static_cast<size_t>(end - runStart) * width_,
                   packed);
        MarkRows(runStart, end - 1);
        std::fill(rowFill_.begin() + runStart, rowFill_.begin() + end, filled);
        runStart = -1;
    };
    const uint64_t* fills = rowFill_.data();
    for (int32_t y = y0; y < y1; ++y) {
        if (runStart < 0) {
            // Rows known to hold the colour, as most of a repainted band does, in one sweep.
            while (y < y1 && fills[y] == filled)
                ++y;
            if (y == y1) break;
        }
        uint64_t& known = rowFill_[static_cast<size_t>(y)];
        if (known == filled || (known == 0 && RowHolds(y, packed))) {
            known = filled;
            endRun(y);
            continue;
        }
        if (runStart < 0) runStart = y;
    }
    endRun(y1);
}

void Texture2D::SetRgbaBytes(const uint8_t* rgba, size_t size) {
    if (size != pixels_->size()) {
        throw std::invalid_argument("Texture2D::SetRgbaBytes: expected " + std::to_string(pixels_->size()) +
                                    " bytes, got " + std::to_string(size));
    }
    std::memcpy(WritablePixels(), rgba, size);
    MarkRows(0, height_ - 1);
}

// Call before each batch of writes and use the returned pointer, since the buffer may have been
// replaced. The version moves on even if the bytes written turn out to be the same.
uint8_t* Texture2D::WritablePixels() {
    ++pixelVersion_;
    if (pixels_.use_count() > 1) {
        pixels_ = std::make_shared<std::vector<uint8_t>>(*pixels_);
    } else {
        // A reader on another thread that let go of the buffer read it before: its release of the
        // count comes before this fence, and so before the write.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return pixels_->data();
}

void Texture2D::CopyFrom(const Texture2D& other) {
    if (&other == this) return;
    // While a reader holds the old buffer, the other texture's pixels go straight into a new one.
    // WritablePixels would first copy the old pixels, only for them to be overwritten.
    if (pixels_.use_count() > 1) {
        pixels_ = std::make_shared<std::vector<uint8_t>>(*other.pixels_);
        ++pixelVersion_;
    } else {
        // Called for its version step and its fence; the pointer is not needed.
        WritablePixels();
        *pixels_ = *other.pixels_; // keeps the buffer when the size is the same
    }
    CopyLayout(other);
}

void Texture2D::CopyFrom(const Texture2D& other, std::vector<uint8_t> pixels, uint64_t version) {
    if (&other == this) return;
    // A version mismatch means the other texture was written after the copy was taken, so the
    // prepared pixels are out of date.
    if (version != other.pixelVersion_ || pixels.size() != other.pixels_->size()) {
        CopyFrom(other);
        return;
    }
    pixels_ = std::make_shared<std::vector<uint8_t>>(std::move(pixels));
    ++pixelVersion_;
    CopyLayout(other);
}

void Texture2D::CopyLayout(const Texture2D& other) {
    const bool resized = other.width_ != width_ || other.height_ != height_;
    width_ = other.width_;
    height_ = other.height_;
    repeat = other.repeat;
    filterLinear = other.filterLinear;
    if (resized) {
        dirty_.assign(static_cast<size_t>(height_), 0);
        rowFill_.assign(static_cast<size_t>(height_), 0);
        dirtyLow_ = 0;
        dirtyHigh_ = -1;
        gpu_.reset();  // the backend remakes it, and the chain with it, at the new size
        StopWaiting(); // rows of the old size mean nothing to the new one
        mips_.clear();
        mipFill_.clear();
        mipUnwritten_.clear();
        mipSpans_.clear();
        mipStale_.clear();
        mipStaleLow_ = 0;
        mipStaleHigh_ = -1;
    }
    MarkRows(0, height_ - 1);
    rowFill_ = other.rowFill_;
}

// Both rows must lie inside the image, as nothing is clipped here.
void Texture2D::MarkRows(int32_t first, int32_t last) {
    std::fill(dirty_.begin() + first, dirty_.begin() + last + 1, uint8_t{1});
    std::fill(rowFill_.begin() + first, rowFill_.begin() + last + 1, uint64_t{0});
    // High below low means nothing is marked, so the range is replaced, not widened. The range
    // only bounds the scan in TakeRuns: marking rows 2 and 9 gives 2 to 9, yet still two one-row
    // spans.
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
    for (auto& s : lastSpans_)
        n += s.count;
    return n;
}

const uint8_t* Texture2D::MipRows(int32_t level, int32_t first, int32_t count) const {
    if (level == 0) return Row(first);
    const auto l = static_cast<size_t>(level) - 1;
    const int32_t w = MipWidth(level);
    uint8_t* rows = mips_[l].data() + static_cast<size_t>(first) * w * 4;
    std::vector<uint8_t>& unwritten = mipUnwritten_[l];
    for (int32_t y = first; y < first + count; ++y) {
        if (!unwritten[static_cast<size_t>(y)]) continue;
        FillPixels(rows + static_cast<size_t>(y - first) * w * 4, w,
                   static_cast<uint32_t>(mipFill_[l][static_cast<size_t>(y)]));
        unwritten[static_cast<size_t>(y)] = 0;
    }
    return rows;
}

void Texture2D::MipRowSources(int32_t level, const RowSpan& rows, std::vector<RowSource>& out) const {
    out.clear();
    const std::vector<uint64_t>& fill = mipFill_[static_cast<size_t>(level) - 1];
    // Level-0 row y << level lies under mip row y; when it holds the row's one colour, its first
    // MipWidth(level) pixels are the row.
    auto fromImage = [&](int32_t y) {
        const uint64_t f = fill[static_cast<size_t>(y)];
        return f != 0 && rowFill_[static_cast<size_t>(y) << level] == f;
    };
    const int32_t end = rows.first + rows.count;
    for (int32_t y = rows.first; y < end;) {
        const bool image = fromImage(y);
        int32_t next = y + 1;
        while (next < end && fromImage(next) == image)
            ++next;
        if (image) {
            out.push_back({y, next - y, Row(y << level), width_ << level});
            // Rows of one colour over level-0 rows of that colour long enough for all of them read
            // end to end, as one block.
            const int32_t w = MipWidth(level), count = next - y;
            const uint64_t f = fill[static_cast<size_t>(y)];
            const auto sources = static_cast<int32_t>((static_cast<int64_t>(count) * w + width_ - 1) / width_);
            bool block = (y << level) + sources <= height_;
            for (int32_t i = 0; block && i < count; ++i)
                block = fill[static_cast<size_t>(y) + static_cast<size_t>(i)] == f;
            for (int32_t i = 0; block && i < sources; ++i)
                block = rowFill_[static_cast<size_t>(y << level) + static_cast<size_t>(i)] == f;
            if (block) out.back().rowPixels = w;
        } else {
            out.push_back({y, next - y, MipRows(level, y, next - y), MipWidth(level)});
        }
        y = next;
    }
}

const std::vector<RowSpan>& Texture2D::LastMipSpans(int32_t level) const {
    if (level < 1 || level > static_cast<int32_t>(mipSpans_.size())) return NoSpans();
    return mipSpans_[static_cast<size_t>(level) - 1];
}

void Texture2D::DownsampleRow(int32_t level, int32_t y) const {
    const int32_t srcW = MipWidth(level - 1), srcH = MipHeight(level - 1), w = MipWidth(level);
    const int32_t y0 = 2 * y, y1 = std::min(2 * y + 1, srcH - 1);
    const std::vector<uint64_t>& srcFill = level == 1 ? rowFill_ : mipFill_[static_cast<size_t>(level) - 2];
    uint64_t& fill = mipFill_[static_cast<size_t>(level) - 1][static_cast<size_t>(y)];
    uint8_t* out = mips_[static_cast<size_t>(level) - 1].data() + static_cast<size_t>(y) * w * 4;
    // Two rows of one colour make a row of that colour: painted bands are only tagged, and their
    // bytes written when something reads them.
    fill = srcFill[static_cast<size_t>(y0)] == srcFill[static_cast<size_t>(y1)] ? srcFill[static_cast<size_t>(y0)] : 0;
    uint8_t& unwritten = mipUnwritten_[static_cast<size_t>(level) - 1][static_cast<size_t>(y)];
    unwritten = fill != 0 ? 1 : 0;
    if (fill != 0) return;
    const uint8_t* a = MipRow(level - 1, y0);
    const uint8_t* b = MipRow(level - 1, y1);
    if (srcW == 1) { // a one-pixel column repeats its pixel
        for (int c = 0; c < 4; ++c)
            out[c] = static_cast<uint8_t>((2 * a[c] + 2 * b[c] + 2) >> 2);
        return;
    }
    // w = srcW / 2 rounded down, so 2x + 1 is always inside the source row.
    for (int32_t x = 0; x < w; ++x) {
        for (int32_t c = 0; c < 4; ++c) {
            const int32_t s = x * 8 + c;
            out[x * 4 + c] = static_cast<uint8_t>((a[s] + a[s + 4] + b[s] + b[s + 4] + 2) >> 2);
        }
    }
}

void Texture2D::BuildMipChain() const {
    int32_t levels = 0;
    while (MipWidth(levels) > 1 || MipHeight(levels) > 1)
        ++levels;
    mips_.resize(static_cast<size_t>(levels));
    mipFill_.resize(static_cast<size_t>(levels));
    mipUnwritten_.resize(static_cast<size_t>(levels));
    mipSpans_.assign(static_cast<size_t>(levels), {});
    for (int32_t level = 1; level <= levels; ++level) {
        mips_[static_cast<size_t>(level) - 1].resize(static_cast<size_t>(MipWidth(level)) * MipHeight(level) * 4);
        mipFill_[static_cast<size_t>(level) - 1].assign(static_cast<size_t>(MipHeight(level)), 0);
        mipUnwritten_[static_cast<size_t>(level) - 1].assign(static_cast<size_t>(MipHeight(level)), 0);
        for (int32_t y = 0; y < MipHeight(level); ++y)
            DownsampleRow(level, y);
    }
    mipStale_.assign(static_cast<size_t>(height_), 0);
    mipStaleLow_ = 0;
    mipStaleHigh_ = -1;
}

void Texture2D::UpdateMipChain() {
    staleRuns_.clear();
    TakeRuns(mipStale_, mipStaleLow_, mipStaleHigh_, staleRuns_);
    mipStaleLow_ = 0;
    mipStaleHigh_ = -1;
    for (int32_t level = 1; level < MipLevelCount(); ++level) {
        // The changed rows of the level above.
        const std::vector<RowSpan>& below = level == 1 ? staleRuns_ : mipSpans_[static_cast<size_t>(level) - 2];
        std::vector<RowSpan>& spans = mipSpans_[static_cast<size_t>(level) - 1];
        spans.clear();
        const int32_t h = MipHeight(level);
        for (const RowSpan& s : below) {
            // Row y is made from rows 2y and 2y + 1; the last row of an odd height feeds no row.
            const int32_t first = s.first / 2, last = std::min((s.first + s.count - 1) / 2, h - 1);
            if (first > last) continue;
            if (!spans.empty() && first <= spans.back().first + spans.back().count) {
                spans.back().count = std::max(spans.back().count, last - spans.back().first + 1);
            } else {
                spans.push_back({first, last - first + 1});
            }
        }
        for (const RowSpan& s : spans) {
            for (int32_t y = s.first; y < s.first + s.count; ++y)
                DownsampleRow(level, y);
        }
    }
}

void Texture2D::Apply(bool updateMipmaps) {
    lastSpans_.clear();
    TakeRuns(dirty_, dirtyLow_, dirtyHigh_, lastSpans_);
    dirtyLow_ = 0;
    dirtyHigh_ = -1;
    ++applyCount_;
    const int32_t rows = LastUploadRowCount();
    totalRows_ += rows;
    bool mipRows = false;
    if (HasMipChain()) {
        for (auto& spans : mipSpans_)
            spans.clear();
        // Rows sent without their mips stay stale until an Apply that updates them.
        for (const RowSpan& s : lastSpans_) {
            std::fill(mipStale_.begin() + s.first, mipStale_.begin() + s.first + s.count, uint8_t{1});
            if (mipStaleHigh_ < mipStaleLow_) {
                mipStaleLow_ = s.first;
                mipStaleHigh_ = s.first + s.count - 1;
            } else {
                mipStaleLow_ = std::min(mipStaleLow_, s.first);
                mipStaleHigh_ = std::max(mipStaleHigh_, s.first + s.count - 1);
            }
        }
        if (updateMipmaps) {
            UpdateMipChain();
            mipRows = !mipSpans_.front().empty();
        }
    }
    if (rows == 0 && !mipRows) return;
    MergeSpans(sendSpans_, lastSpans_);
    if (updateMipmaps) {
        sendMips_ = true;
        if (sendMipSpans_.size() < mipSpans_.size()) sendMipSpans_.resize(mipSpans_.size());
        for (size_t level = 0; level < mipSpans_.size(); ++level)
            MergeSpans(sendMipSpans_[level], mipSpans_[level]);
    }
    if (!waiting_) {
        waiting_ = true;
        Waiting().push_back(this);
    }
}

void Texture2D::SendApplied(RenderBackend& backend) {
    static std::vector<Texture2D*> sending;
    sending.swap(Waiting());
    for (Texture2D* t : sending) {
        t->waiting_ = false;
        backend.UploadTexture(*t, t->sendSpans_, t->sendMips_);
        t->sendSpans_.clear();
        for (auto& spans : t->sendMipSpans_)
            spans.clear();
        t->sendMips_ = false;
    }
    sending.clear();
}

const std::vector<RowSpan>& Texture2D::SendingMipSpans(int32_t level) const {
    if (level < 1 || level > static_cast<int32_t>(sendMipSpans_.size())) return NoSpans();
    return sendMipSpans_[static_cast<size_t>(level) - 1];
}

} // namespace Engine
