#include "platform/render/detail/ShadowGrid.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {
// A receiver over more cells than this is cheaper tested by every caster than stored in each cell.
constexpr int64_t WideCells = 64;
// The grid never holds more cells than this; past it the cells grow.
constexpr int64_t MaxCells = int64_t{1} << 16;
// Cell indices beyond this are treated as off the grid, far from any int64 overflow.
constexpr double MaxIndex = 1 << 30;
// Cell sizes, in world units.
constexpr float MinCell = 0.01f, MaxCell = 1e6f;
// A caster may sink this far into its receiver and still shade it.
constexpr float Tolerance = 0.05f;
} // namespace

void ShadowGrid::Clear() {
    receivers_.clear();
    wide_.clear();
    items_.clear();
    start_.clear();
    cols_ = rows_ = 0;
}

void ShadowGrid::Add(const Bounds& bounds, int32_t owner) { receivers_.push_back({bounds, owner}); }

// The same rounding for receivers and casters: a point inside a receiver lands in one of its cells.
double ShadowGrid::Index(float v) const { return std::floor(static_cast<double>(v / cell_)); }

ShadowGrid::Span ShadowGrid::SpanOf(const Bounds& b) const {
    const double x0 = Index(b.min.x), x1 = Index(b.max.x), z0 = Index(b.min.z), z1 = Index(b.max.z);
    // Also false for NaN: such a receiver contains no point and is simply never matched.
    const bool finite = std::abs(x0) < MaxIndex && std::abs(x1) < MaxIndex && std::abs(z0) < MaxIndex &&
                        std::abs(z1) < MaxIndex && x0 <= x1 && z0 <= z1;
    if (!finite) return {0, 0, -1, -1, false};
    auto whole = [](double v) { return static_cast<int64_t>(v); };
    Span s{whole(x0), whole(z0), whole(x1), whole(z1), true};
    s.fits = (s.x1 - s.x0 + 1) * (s.z1 - s.z0 + 1) <= WideCells;
    return s;
}

void ShadowGrid::Build() {
    wide_.clear();
    items_.clear();
    start_.clear();
    cols_ = rows_ = 0;
    if (receivers_.empty()) return;

    // Cells about twice the typical receiver: most receivers touch one to four cells.
    scratch_.clear();
    for (const Receiver& r : receivers_) {
        const Vector3 size = r.bounds.size();
        const float s = std::max(size.x, size.z);
        if (std::isfinite(s)) scratch_.push_back(s);
    }
    float typical = 1;
    if (!scratch_.empty()) {
        auto mid = scratch_.begin() + static_cast<std::ptrdiff_t>(scratch_.size() / 2);
        std::nth_element(scratch_.begin(), mid, scratch_.end());
        typical = *mid;
    }
    cell_ = std::clamp(2 * typical, MinCell, MaxCell);

    // Receivers far apart would make a huge sparse grid: grow the cells until it is small, and
    // past the largest cells leave every receiver to be tested by every caster.
    for (;;) {
        spans_.clear();
        int64_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        bool any = false;
        for (const Receiver& r : receivers_) {
            const Span s = SpanOf(r.bounds);
            spans_.push_back(s);
            if (!s.fits) continue;
            x0 = any ? std::min(x0, s.x0) : s.x0;
            z0 = any ? std::min(z0, s.z0) : s.z0;
            x1 = any ? std::max(x1, s.x1) : s.x1;
            z1 = any ? std::max(z1, s.z1) : s.z1;
            any = true;
        }
        if (!any) break;
        const int64_t cols = x1 - x0 + 1, rows = z1 - z0 + 1;
        if (cols * rows <= MaxCells) {
            originX_ = x0;
            originZ_ = z0;
            cols_ = cols;
            rows_ = rows;
            break;
        }
        if (cell_ >= MaxCell) break;
        cell_ *= 2;
    }

    const int64_t cells = cols_ * rows_;
    start_.assign(static_cast<size_t>(cells + 1), 0);
    auto inGrid = [&](const Span& s) {
        return s.fits && cells > 0 && s.x0 >= originX_ && s.z0 >= originZ_ && s.x1 < originX_ + cols_ &&
               s.z1 < originZ_ + rows_;
    };
    // Two passes over the spans: count per cell, then place each receiver in every cell it covers.
    for (size_t i = 0; i < receivers_.size(); ++i) {
        const Span& s = spans_[i];
        if (!inGrid(s)) {
            wide_.push_back(receivers_[i]);
            continue;
        }
        for (int64_t z = s.z0; z <= s.z1; ++z)
            for (int64_t x = s.x0; x <= s.x1; ++x)
                ++start_[CellOf(x, z) + 1];
    }
    for (size_t c = 1; c < start_.size(); ++c)
        start_[c] += start_[c - 1];
    items_.resize(static_cast<size_t>(start_.back()));
    std::vector<int32_t>& fill = cursors_;
    fill.assign(start_.begin(), start_.end() - 1);
    for (size_t i = 0; i < receivers_.size(); ++i) {
        const Span& s = spans_[i];
        if (!inGrid(s)) continue;
        for (int64_t z = s.z0; z <= s.z1; ++z)
            for (int64_t x = s.x0; x <= s.x1; ++x)
                items_[static_cast<size_t>(fill[CellOf(x, z)]++)] = receivers_[i];
    }
}

void ShadowGrid::Test(const Receiver& r, const Vector3& c, float bottom, int32_t owner,
                      std::optional<float>& best) const {
    if (r.owner == owner) return;
    const Bounds& b = r.bounds;
    if (c.x < b.min.x || c.x > b.max.x || c.z < b.min.z || c.z > b.max.z) return;
    const float top = b.max.y;
    if (top > bottom + Tolerance) return;
    if (!best || top > *best) best = top;
}

std::optional<float> ShadowGrid::GroundBelow(const Bounds& caster, int32_t owner) const {
    std::optional<float> best;
    const Vector3 c = caster.center();
    for (const Receiver& r : wide_)
        Test(r, c, caster.min.y, owner, best);
    if (cols_ == 0) return best;
    const double fx = Index(c.x), fz = Index(c.z);
    if (!(std::abs(fx) < MaxIndex && std::abs(fz) < MaxIndex)) return best;
    const int64_t x = static_cast<int64_t>(fx), z = static_cast<int64_t>(fz);
    if (x < originX_ || z < originZ_ || x >= originX_ + cols_ || z >= originZ_ + rows_) return best;
    const size_t cell = CellOf(x, z);
    for (int32_t k = start_[cell]; k < start_[cell + 1]; ++k) {
        Test(items_[static_cast<size_t>(k)], c, caster.min.y, owner, best);
    }
    return best;
}

} // namespace Engine
