#include "platform/slicer/detail/CapBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Engine::detail {
namespace {

struct P2 {
    double x, y;
};

double Cross(const P2& a, const P2& b, const P2& c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

struct Loop {
    std::vector<int32_t> points;
    double area = 0; // signed, counter-clockwise positive
    P2 min{}, max{};
    int32_t depth = 0;
    int32_t parent = -1;
};

// Directed segments into closed loops. Opposite segments cancel first (a part touching the plane
// along an edge, or a face in the plane meeting its neighbours); a walk that dead-ends was open
// input and is dropped; a walk that meets itself closes a loop there, so a point shared by two
// loops gives two simple loops.
std::vector<std::vector<int32_t>> ChainLoops(const std::vector<CapSegment>& segments, size_t pointCount) {
    std::vector<uint64_t> keys;
    keys.reserve(segments.size());
    for (const CapSegment& s : segments)
        keys.push_back((uint64_t(uint32_t(s.from)) << 32) | uint32_t(s.to));
    std::sort(keys.begin(), keys.end());
    std::vector<uint64_t> kept;
    kept.reserve(keys.size());
    for (size_t i = 0; i < keys.size();) {
        size_t j = i;
        while (j < keys.size() && keys[j] == keys[i])
            ++j;
        const uint64_t reverse = (keys[i] << 32) | (keys[i] >> 32);
        const auto range = std::equal_range(keys.begin(), keys.end(), reverse);
        const size_t opposite = static_cast<size_t>(range.second - range.first);
        for (size_t n = j - i; n > opposite; --n)
            kept.push_back(keys[i]);
        i = j;
    }

    // Out-segments of each point, contiguous since `kept` is sorted by start.
    std::vector<uint32_t> begin(pointCount + 1, 0);
    for (uint64_t k : kept)
        ++begin[(k >> 32) + 1];
    for (size_t p = 0; p < pointCount; ++p)
        begin[p + 1] += begin[p];
    std::vector<uint32_t> cursor(begin.begin(), begin.end() - 1);
    auto hasNext = [&](size_t p) { return cursor[p] < begin[p + 1]; };

    std::vector<std::vector<int32_t>> loops;
    std::vector<int32_t> path, posInPath(pointCount, -1);
    auto clearPath = [&] {
        for (int32_t p : path)
            posInPath[static_cast<size_t>(p)] = -1;
        path.clear();
    };
    for (size_t start = 0; start < pointCount; ++start) {
        while (hasNext(start)) {
            path.push_back(static_cast<int32_t>(start));
            posInPath[start] = 0;
            size_t cur = start;
            while (true) {
                if (!hasNext(cur)) {
                    clearPath(); // open, unless only the closing point is left
                    break;
                }
                const auto next = static_cast<size_t>(uint32_t(kept[cursor[cur]++]));
                const int32_t at = posInPath[next];
                if (at < 0) {
                    posInPath[next] = static_cast<int32_t>(path.size());
                    path.push_back(static_cast<int32_t>(next));
                    cur = next;
                    continue;
                }
                if (path.size() - static_cast<size_t>(at) >= 3) loops.emplace_back(path.begin() + at, path.end());
                for (size_t k = static_cast<size_t>(at) + 1; k < path.size(); ++k)
                    posInPath[static_cast<size_t>(path[k])] = -1;
                path.resize(static_cast<size_t>(at) + 1);
                cur = next;
                if (path.size() == 1 && !hasNext(cur)) {
                    clearPath();
                    break;
                }
            }
        }
    }
    return loops;
}

bool Inside(const P2& p, const Loop& loop, const std::vector<P2>& pts) {
    bool in = false;
    const size_t n = loop.points.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const P2& a = pts[static_cast<size_t>(loop.points[i])];
        const P2& b = pts[static_cast<size_t>(loop.points[j])];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// Whether `m` lies in the interior wedge at ring vertex p (prev a, next b) of a counter-clockwise ring.
bool InWedge(const P2& a, const P2& p, const P2& b, const P2& m) {
    if (Cross(a, p, b) >= 0) return Cross(a, p, m) > 0 && Cross(p, b, m) > 0;
    return Cross(a, p, m) > 0 || Cross(p, b, m) > 0;
}

// Splices `hole` (clockwise) into `ring` (counter-clockwise) through a bridge from the hole's
// rightmost point to a ring point it can see.
void Bridge(std::vector<int32_t>& ring, const std::vector<int32_t>& hole, const std::vector<P2>& pts) {
    size_t mi = 0;
    for (size_t i = 1; i < hole.size(); ++i) {
        const P2 &a = pts[static_cast<size_t>(hole[i])], &b = pts[static_cast<size_t>(hole[mi])];
        if (a.x > b.x || (a.x == b.x && a.y < b.y)) mi = i;
    }
    const P2 m = pts[static_cast<size_t>(hole[mi])];
    const size_t n = ring.size();
    auto at = [&](size_t k) -> const P2& { return pts[static_cast<size_t>(ring[k % n])]; };

    // Nearest ring edge hit by the ray from m towards +x; boundary edges right of the interior run upwards.
    double bestX = std::numeric_limits<double>::infinity();
    size_t target = n;
    for (size_t k = 0; k < n; ++k) {
        const P2 &a = at(k), &b = at(k + 1);
        if (!(a.y <= m.y && b.y >= m.y && a.y < b.y)) continue;
        const double x = a.x + (m.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (x < m.x || x >= bestX) continue;
        bestX = x;
        if (x == a.x && m.y == a.y)
            target = k;
        else if (x == b.x && m.y == b.y)
            target = (k + 1) % n;
        else
            target = a.x > b.x ? k : (k + 1) % n;
    }
    if (target == n) {
        // Nothing hit (rounding at a touching point): the nearest ring point still gives a usable bridge.
        double best = std::numeric_limits<double>::infinity();
        for (size_t k = 0; k < n; ++k) {
            const double d = std::hypot(at(k).x - m.x, at(k).y - m.y);
            if (d < best) best = d, target = k;
        }
    } else {
        // A reflex ring point inside the triangle (m, hit, target) would block the view: take the one
        // closest in angle to the ray instead.
        const P2 hit{bestX, m.y};
        const P2 t = at(target);
        if (!(t.x == hit.x && t.y == hit.y)) {
            double bestTan = std::numeric_limits<double>::infinity(), bestDist = bestTan;
            const bool up = t.y > m.y;
            for (size_t k = 0; k < n; ++k) {
                const P2 &p = at(k), &prev = at(k + n - 1), &next = at(k + 1);
                if (ring[k] == ring[target] || Cross(prev, p, next) > 0) continue;
                const bool inside = up ? (Cross(m, hit, p) > 0 && Cross(hit, t, p) > 0 && Cross(t, m, p) > 0)
                                       : (Cross(m, t, p) > 0 && Cross(t, hit, p) > 0 && Cross(hit, m, p) > 0);
                if (!inside) continue;
                const double tan = std::abs(p.y - m.y) / (p.x - m.x);
                const double dist = std::hypot(p.x - m.x, p.y - m.y);
                if (tan < bestTan || (tan == bestTan && dist < bestDist)) bestTan = tan, bestDist = dist, target = k;
            }
        }
    }
    // A point already used by a bridge appears twice: pick the copy whose wedge faces m.
    for (size_t k = 0; k < n; ++k) {
        if (ring[k] == ring[target] && InWedge(at(k + n - 1), at(k), at(k + 1), m)) {
            target = k;
            break;
        }
    }
    std::vector<int32_t> merged;
    merged.reserve(n + hole.size() + 2);
    merged.insert(merged.end(), ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(target) + 1);
    for (size_t i = 0; i <= hole.size(); ++i)
        merged.push_back(hole[(mi + i) % hole.size()]);
    merged.push_back(ring[target]);
    merged.insert(merged.end(), ring.begin() + static_cast<std::ptrdiff_t>(target) + 1, ring.end());
    ring.swap(merged);
}

bool InTriangleOrOnEdge(const P2& a, const P2& b, const P2& c, const P2& p) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Ear clipping of a counter-clockwise ring that may repeat points (bridges). Only strictly convex
// ears with no other ring point inside or on them are cut, so collinear points stay corners of the
// triangles next to them and the cap meets the side faces without T-junctions. Only non-convex
// points can lie in an ear, so only they are tested: a convex section costs linear time.
void ClipEars(const std::vector<int32_t>& ring, const std::vector<P2>& pts, std::vector<int32_t>& out) {
    const size_t n = ring.size();
    if (n < 3) return;
    std::vector<uint32_t> prev(n), next(n);
    for (size_t i = 0; i < n; ++i) {
        prev[i] = static_cast<uint32_t>((i + n - 1) % n);
        next[i] = static_cast<uint32_t>((i + 1) % n);
    }
    auto pt = [&](uint32_t i) -> const P2& { return pts[static_cast<size_t>(ring[i])]; };
    auto corner = [&](uint32_t i) { return Cross(pt(prev[i]), pt(i), pt(next[i])); };
    std::vector<uint8_t> removed(n, 0), convex(n, 0);
    std::vector<uint32_t> nonConvex;
    for (uint32_t i = 0; i < n; ++i) {
        convex[i] = corner(i) > 0;
        if (!convex[i]) nonConvex.push_back(i);
    }
    auto isEar = [&](uint32_t b) {
        if (!convex[b]) return false;
        const uint32_t a = prev[b], c = next[b];
        const P2 &pa = pt(a), &pb = pt(b), &pc = pt(c);
        const double minX = std::min({pa.x, pb.x, pc.x}), maxX = std::max({pa.x, pb.x, pc.x});
        const double minY = std::min({pa.y, pb.y, pc.y}), maxY = std::max({pa.y, pb.y, pc.y});
        for (uint32_t k : nonConvex) {
            if (removed[k] || convex[k] || ring[k] == ring[a] || ring[k] == ring[b] || ring[k] == ring[c]) continue;
            const P2& p = pt(k);
            if (p.x < minX || p.x > maxX || p.y < minY || p.y > maxY) continue;
            if (InTriangleOrOnEdge(pa, pb, pc, p)) return false;
        }
        return true;
    };
    size_t remaining = n;
    auto clip = [&](uint32_t b) {
        const uint32_t a = prev[b], c = next[b];
        out.insert(out.end(), {ring[a], ring[b], ring[c]});
        next[a] = c;
        prev[c] = a;
        removed[b] = 1;
        --remaining;
        // A neighbour can only turn convex by losing a corner next to it.
        convex[a] = corner(a) > 0;
        convex[c] = corner(c) > 0;
        if (nonConvex.size() > 32 && nonConvex.size() > 2 * remaining) {
            std::erase_if(nonConvex, [&](uint32_t k) { return removed[k] || convex[k]; });
        }
    };
    uint32_t cur = 0;
    size_t stalls = 0;
    while (remaining > 3) {
        if (isEar(cur)) {
            const uint32_t after = next[cur];
            clip(cur);
            cur = after;
            stalls = 0;
            continue;
        }
        cur = next[cur];
        if (++stalls <= remaining) continue;
        // No clean ear (rounding in a nearly degenerate ring): cut the most convex corner so the
        // loop always ends; with none convex what is left has no area.
        uint32_t best = cur;
        double bestArea = 0;
        uint32_t k = cur;
        for (size_t i = 0; i < remaining; ++i, k = next[k]) {
            const double area = corner(k);
            if (area > bestArea) bestArea = area, best = k;
        }
        if (bestArea <= 0) return;
        cur = next[best];
        clip(best);
        stalls = 0;
    }
    if (corner(cur) > 0) clip(cur);
}

} // namespace

CapBuilder::CapBuilder(const std::vector<Vector3>& points, const Vector3& normal) {
    // Any axis not parallel to the normal gives u; v completes a frame with cross(u, v) == normal.
    const Vector3 helper = std::abs(normal.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    const Vector3 u = glm::normalize(glm::cross(helper, normal));
    const Vector3 v = glm::cross(normal, u);
    planar_.reserve(points.size());
    for (const Vector3& p : points)
        planar_.push_back({glm::dot(p, u), glm::dot(p, v)});
}

std::vector<int32_t> CapBuilder::Build(const std::vector<CapSegment>& segments) const {
    std::vector<int32_t> out;
    if (segments.size() < 3) return out;
    std::vector<P2> pts;
    pts.reserve(planar_.size());
    for (const Vector2& p : planar_)
        pts.push_back({p.x, p.y});

    std::vector<Loop> loops;
    for (auto& points : ChainLoops(segments, pts.size())) {
        Loop loop;
        loop.points = std::move(points);
        loop.min = loop.max = pts[static_cast<size_t>(loop.points[0])];
        for (size_t i = 0, n = loop.points.size(); i < n; ++i) {
            const P2& a = pts[static_cast<size_t>(loop.points[i])];
            const P2& b = pts[static_cast<size_t>(loop.points[(i + 1) % n])];
            loop.area += (a.x * b.y - b.x * a.y) * 0.5;
            loop.min = {std::min(loop.min.x, a.x), std::min(loop.min.y, a.y)};
            loop.max = {std::max(loop.max.x, a.x), std::max(loop.max.y, a.y)};
        }
        const double span = std::max(loop.max.x - loop.min.x, loop.max.y - loop.min.y);
        if (std::abs(loop.area) > 1e-12 * span * span) loops.push_back(std::move(loop));
    }

    // Nesting by containment: a loop inside an odd number of others is a hole of the innermost one.
    std::vector<int32_t> stamp(pts.size(), -1);
    for (size_t j = 0; j < loops.size(); ++j) {
        for (int32_t p : loops[j].points)
            stamp[static_cast<size_t>(p)] = static_cast<int32_t>(j);
        for (size_t i = 0; i < loops.size(); ++i) {
            Loop &inner = loops[i], &outer = loops[j];
            if (i == j || inner.min.x < outer.min.x || inner.min.y < outer.min.y || inner.max.x > outer.max.x ||
                inner.max.y > outer.max.y)
                continue;
            // Test a point of the inner loop that is not also on the outer one (loops may touch).
            for (int32_t p : inner.points) {
                if (stamp[static_cast<size_t>(p)] == static_cast<int32_t>(j)) continue;
                if (Inside(pts[static_cast<size_t>(p)], outer, pts)) ++inner.depth;
                break;
            }
        }
    }
    for (size_t i = 0; i < loops.size(); ++i) {
        if (loops[i].depth % 2 == 0) continue;
        // The innermost container: the one one level up that holds it.
        for (size_t j = 0; j < loops.size(); ++j) {
            if (loops[j].depth != loops[i].depth - 1 || std::abs(loops[j].area) < std::abs(loops[i].area)) continue;
            const Loop &inner = loops[i], &outer = loops[j];
            if (inner.min.x < outer.min.x || inner.min.y < outer.min.y || inner.max.x > outer.max.x ||
                inner.max.y > outer.max.y)
                continue;
            for (int32_t p : outer.points)
                stamp[static_cast<size_t>(p)] = static_cast<int32_t>(j);
            bool in = false;
            for (int32_t p : inner.points) {
                if (stamp[static_cast<size_t>(p)] == static_cast<int32_t>(j)) continue;
                in = Inside(pts[static_cast<size_t>(p)], outer, pts);
                break;
            }
            if (in) {
                loops[i].parent = static_cast<int32_t>(j);
                break;
            }
        }
    }
    // Outer loops counter-clockwise, holes clockwise, whatever the input's winding was.
    for (Loop& loop : loops) {
        const bool hole = loop.depth % 2 == 1;
        if ((loop.area < 0) != hole) {
            std::reverse(loop.points.begin(), loop.points.end());
            loop.area = -loop.area;
        }
    }

    for (size_t i = 0; i < loops.size(); ++i) {
        if (loops[i].depth % 2 == 1) continue;
        std::vector<size_t> holes;
        for (size_t j = 0; j < loops.size(); ++j)
            if (loops[j].parent == static_cast<int32_t>(i)) holes.push_back(j);
        // Rightmost holes first, so each bridge crosses no hole still to come.
        std::sort(holes.begin(), holes.end(), [&](size_t a, size_t b) { return loops[a].max.x > loops[b].max.x; });
        std::vector<int32_t> ring = loops[i].points;
        for (size_t h : holes)
            Bridge(ring, loops[h].points, pts);
        ClipEars(ring, pts, out);
    }
    return out;
}

} // namespace Engine::detail
