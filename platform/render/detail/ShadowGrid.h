// Where blob shadows land: a frame's receivers bucketed by X/Z footprint in a uniform grid, so a
// caster tests its own cell's receivers, plus those too wide for the grid (floors, belts).
// Depends on Bounds.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Bounds.h"

namespace Engine {

class ShadowGrid {
public:
    // Forgets the receivers and keeps the storage.
    void Clear();
    // `owner` identifies the renderer, so a caster never lands on itself.
    void Add(const Bounds& bounds, int32_t owner);
    // Buckets what was added; call once after the last Add and before the queries.
    void Build();
    // The highest receiving top under the caster's centre, at or below its bottom (with a
    // small tolerance), among receivers other than `owner`: the same answer as testing them all.
    std::optional<float> GroundBelow(const Bounds& caster, int32_t owner) const;

    float cellSize() const { return cell_; }
    size_t wideCount() const { return wide_.size(); }

private:
    struct Receiver {
        Bounds bounds;
        int32_t owner;
    };
    struct Span {
        int64_t x0, z0, x1, z1; // inclusive cell range
        bool fits;              // finite and small enough for the grid
    };
    double Index(float v) const;
    Span SpanOf(const Bounds& b) const;
    size_t CellOf(int64_t x, int64_t z) const { return static_cast<size_t>((z - originZ_) * cols_ + (x - originX_)); }
    void Test(const Receiver& r, const Vector3& centre, float bottom, int32_t owner, std::optional<float>& best) const;

    std::vector<Receiver> receivers_;
    std::vector<float> scratch_;
    std::vector<Span> spans_;
    std::vector<int32_t> start_; // per cell, into items_; one more than the cells
    std::vector<int32_t> cursors_;
    std::vector<Receiver> items_; // copies by cell, so a cell's receivers lie side by side
    std::vector<Receiver> wide_;
    float cell_ = 1;
    int64_t originX_ = 0, originZ_ = 0;
    int64_t cols_ = 0, rows_ = 0;
};

} // namespace Engine
