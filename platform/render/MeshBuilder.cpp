#include "platform/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <stdexcept>

namespace Engine {
namespace {

constexpr float Pi = std::numbers::pi_v<float>;
// Lengths up to this count as zero. Areas are compared with its square, as they scale with length
// squared.
constexpr float Eps = 1e-6f;

float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
// > 0 when x lies left of the line p -> q.
float Side(Vector2 p, Vector2 q, Vector2 x) { return Cross(q - p, x - p); }
bool Same(Vector2 a, Vector2 b) { return glm::length(a - b) <= Eps; }

float SignedArea(std::span<const Vector2> p) {
    float twice = 0;
    for (size_t i = 0; i < p.size(); ++i)
        twice += Cross(p[i], p[(i + 1) % p.size()]);
    return twice * 0.5f;
}

std::vector<Vector2> WithoutRepeats(std::span<const Vector2> in, bool closed) {
    std::vector<Vector2> out;
    for (const Vector2& p : in) {
        if (out.empty() || !Same(out.back(), p)) out.push_back(p);
    }
    if (closed) {
        while (out.size() > 1 && Same(out.front(), out.back()))
            out.pop_back();
    }
    return out;
}

// The vertex, normal and uv lists grow together in Add, so one index fits all three.
struct Writer {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int32_t> tris;

    int32_t Add(const Vector3& p, const Vector3& normal, const Vector2& t) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(t);
        return static_cast<int32_t>(v.size()) - 1;
    }
    // Wound so the face's cross product points along `facing`, the way every engine mesh winds its front.
    void Triangle(int32_t a, int32_t b, int32_t c, const Vector3& facing) {
        if (glm::dot(glm::cross(v[b] - v[a], v[c] - v[a]), facing) < 0) std::swap(b, c);
        tris.insert(tris.end(), {a, b, c});
    }
    // Triangles go in last because SetTriangles checks them against the vertices already set. The
    // lists are moved out, so a Writer builds one mesh.
    std::unique_ptr<Mesh> Build(std::string name) {
        auto m = std::make_unique<Mesh>(std::move(name));
        m->SetVertices(std::move(v));
        m->SetNormals(std::move(n));
        m->SetUV(std::move(uv));
        m->SetTriangles(std::move(tris));
        return m;
    }
};

// Whether x lies inside the corner of a counter-clockwise polygon at b (prev a, next c).
bool InCorner(Vector2 a, Vector2 b, Vector2 c, Vector2 x) {
    // At a convex corner x must be left of both edges. At a reflex corner the inside spans more
    // than 180 degrees, so being left of either one is enough.
    if (Side(a, b, c) >= 0) return Side(a, b, x) > 0 && Side(b, c, x) > 0;
    return Side(a, b, x) > 0 || Side(b, c, x) > 0;
}

// True for a proper crossing, where each segment's ends lie strictly on opposite sides of the
// other. Segments that share an end point do not count, which lets a bridge start and end on the
// contours it joins.
bool Crosses(Vector2 p, Vector2 q, Vector2 a, Vector2 b) {
    if (Same(p, a) || Same(p, b) || Same(q, a) || Same(q, b)) return false;
    const float d1 = Side(p, q, a), d2 = Side(p, q, b), d3 = Side(a, b, p), d4 = Side(a, b, q);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Expects counter-clockwise corners. Points on an edge count as inside, so an ear with a vertex on
// its border is refused.
bool InTriangle(Vector2 a, Vector2 b, Vector2 c, Vector2 x) {
    return Side(a, b, x) >= 0 && Side(b, c, x) >= 0 && Side(c, a, x) >= 0;
}

// Triangles over a counter-clockwise outline with clockwise holes, as indices into `pts` (the outline's
// points first, then each hole's). Each hole is first joined to the outline by a bridge to a visible
// vertex, making one polygon that is then cut into ears.
std::vector<int32_t> Triangulate(const std::vector<Vector2>& pts, size_t outlineCount,
                                 const std::vector<std::pair<size_t, size_t>>& holes) {
    std::vector<int32_t> poly(outlineCount);
    for (size_t i = 0; i < outlineCount; ++i)
        poly[i] = static_cast<int32_t>(i);

    std::vector<std::pair<size_t, size_t>> order = holes; // (first point, count)
    auto rightmost = [&](const std::pair<size_t, size_t>& h) {
        size_t best = h.first;
        for (size_t i = h.first; i < h.first + h.second; ++i) {
            if (pts[i].x > pts[best].x) best = i;
        }
        return best;
    };
    std::sort(order.begin(), order.end(), [&](auto& a, auto& b) { return pts[rightmost(a)].x > pts[rightmost(b)].x; });

    for (size_t h = 0; h < order.size(); ++h) {
        const auto [first, count] = order[h];
        const size_t m = rightmost(order[h]);
        const Vector2 M = pts[m];
        auto blocked = [&](Vector2 p) {
            for (size_t k = 0; k < poly.size(); ++k) {
                if (Crosses(p, M, pts[poly[k]], pts[poly[(k + 1) % poly.size()]])) return true;
            }
            for (size_t g = h; g < order.size(); ++g) {
                for (size_t k = 0; k < order[g].second; ++k) {
                    const size_t i = order[g].first + k, j = order[g].first + (k + 1) % order[g].second;
                    if (Crosses(p, M, pts[i], pts[j])) return true;
                }
            }
            return false;
        };
        size_t best = poly.size();
        float bestDistance = std::numeric_limits<float>::max();
        for (size_t k = 0; k < poly.size(); ++k) {
            const Vector2 p = pts[poly[k]];
            const float d = glm::dot(p - M, p - M);
            if (d >= bestDistance) continue;
            const Vector2 a = pts[poly[(k + poly.size() - 1) % poly.size()]], c = pts[poly[(k + 1) % poly.size()]];
            if (!InCorner(a, p, c, M) || blocked(p)) continue;
            best = k;
            bestDistance = d;
        }
        if (best == poly.size())
            throw std::invalid_argument("MeshBuilder: a hole cannot be joined to the outline (does it cross it?)");
        std::vector<int32_t> joined(poly.begin(), poly.begin() + static_cast<std::ptrdiff_t>(best) + 1);
        for (size_t k = 0; k <= count; ++k)
            joined.push_back(static_cast<int32_t>(first + (m - first + k) % count));
        joined.insert(joined.end(), poly.begin() + static_cast<std::ptrdiff_t>(best), poly.end());
        poly = std::move(joined);
    }

    std::vector<int32_t> tris;
    while (poly.size() > 3) {
        const size_t n = poly.size();
        std::optional<size_t> ear;
        for (size_t i = 0; i < n && !ear; ++i) {
            const int32_t ia = poly[(i + n - 1) % n], ib = poly[i], ic = poly[(i + 1) % n];
            const Vector2 a = pts[ia], b = pts[ib], c = pts[ic];
            if (Side(a, b, c) <= Eps * Eps) continue;
            bool empty = true;
            for (size_t j = 0; j < n && empty; ++j) {
                const Vector2 x = pts[poly[j]];
                if (Same(x, a) || Same(x, b) || Same(x, c)) continue;
                if (InTriangle(a, b, c, x)) empty = false;
            }
            if (empty) ear = i;
        }
        // Only straight runs are left where no ear is found: take one flat, which keeps every edge paired.
        if (!ear) {
            size_t flattest = 0;
            float least = std::numeric_limits<float>::max();
            for (size_t i = 0; i < n; ++i) {
                const float s = std::abs(Side(pts[poly[(i + n - 1) % n]], pts[poly[i]], pts[poly[(i + 1) % n]]));
                if (s < least) least = s, flattest = i;
            }
            ear = flattest;
        }
        tris.insert(tris.end(), {poly[(*ear + n - 1) % n], poly[*ear], poly[(*ear + 1) % n]});
        poly.erase(poly.begin() + static_cast<std::ptrdiff_t>(*ear));
    }
    if (poly.size() == 3) tris.insert(tris.end(), poly.begin(), poly.end());
    return tris;
}

} // namespace

std::unique_ptr<Mesh> MeshBuilder::Lathe(std::span<const Vector2> profile, int32_t segments, float creaseDegrees,
                                         std::string name) {
    if (segments < 3) throw std::invalid_argument("MeshBuilder::Lathe: needs at least 3 segments");
    for (const Vector2& q : profile) {
        if (q.x < -Eps) throw std::invalid_argument("MeshBuilder::Lathe: a profile point has a negative radius");
    }
    std::vector<Vector2> p = WithoutRepeats(profile, false);
    for (Vector2& q : p)
        q.x = std::max(q.x, 0.0f); // rounding just below the axis
    if (p.size() < 2) throw std::invalid_argument("MeshBuilder::Lathe: needs at least 2 distinct profile points");
    if (p.front().x > Eps) p.insert(p.begin(), {0, p.front().y});
    if (p.back().x > Eps) p.push_back({0, p.back().y});
    float yMin = p[0].y, yMax = p[0].y;
    for (const Vector2& q : p)
        yMin = std::min(yMin, q.y), yMax = std::max(yMax, q.y);
    if (yMax - yMin <= Eps) throw std::invalid_argument("MeshBuilder::Lathe: the profile has no height");
    // Closed through the axis, a profile walked bottom to top runs counter-clockwise in (radius, height).
    if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());

    const size_t count = p.size();
    std::vector<Vector2> faceNormal(count - 1);
    for (size_t k = 0; k + 1 < count; ++k) {
        const Vector2 d = p[k + 1] - p[k];
        faceNormal[k] = glm::normalize(Vector2(d.y, -d.x));
    }
    const float cosCrease = std::cos(creaseDegrees * Pi / 180);

    Writer w;
    auto ring = [&](Vector2 at, Vector2 normal) {
        const int32_t first = static_cast<int32_t>(w.v.size());
        for (int32_t s = 0; s <= segments; ++s) {
            const float phi = 2 * Pi * static_cast<float>(s) / static_cast<float>(segments);
            const Vector3 dir(std::sin(phi), 0, std::cos(phi));
            w.Add(dir * at.x + Vector3(0, at.y, 0), glm::normalize(dir * normal.x + Vector3(0, normal.y, 0)),
                  {static_cast<float>(s) / static_cast<float>(segments), (at.y - yMin) / (yMax - yMin)});
        }
        return first;
    };
    // Per point, the ring that ends the face below it and the one that starts the face above.
    std::vector<int32_t> ends(count, -1), starts(count, -1);
    for (size_t i = 0; i < count; ++i) {
        if (i == 0) {
            starts[i] = ring(p[i], faceNormal[0]);
        } else if (i + 1 == count) {
            ends[i] = ring(p[i], faceNormal[i - 1]);
        } else if (glm::dot(faceNormal[i - 1], faceNormal[i]) >= cosCrease) {
            ends[i] = starts[i] = ring(p[i], glm::normalize(faceNormal[i - 1] + faceNormal[i]));
        } else {
            ends[i] = ring(p[i], faceNormal[i - 1]);
            starts[i] = ring(p[i], faceNormal[i]);
        }
    }
    for (size_t k = 0; k + 1 < count; ++k) {
        const bool poleA = p[k].x <= Eps, poleB = p[k + 1].x <= Eps;
        if (poleA && poleB) continue;
        const int32_t a = starts[k], b = ends[k + 1];
        for (int32_t s = 0; s < segments; ++s) {
            const float phi = 2 * Pi * (static_cast<float>(s) + 0.5f) / static_cast<float>(segments);
            const Vector3 facing(std::sin(phi) * faceNormal[k].x, faceNormal[k].y, std::cos(phi) * faceNormal[k].x);
            if (poleA) {
                w.Triangle(a + s, b + s, b + s + 1, facing);
            } else if (poleB) {
                w.Triangle(a + s, a + s + 1, b + s, facing);
            } else {
                w.Triangle(a + s, a + s + 1, b + s + 1, facing);
                w.Triangle(a + s, b + s + 1, b + s, facing);
            }
        }
    }
    return w.Build(std::move(name));
}

std::unique_ptr<Mesh> MeshBuilder::Extrude(std::span<const Vector2> outline,
                                           const std::vector<std::vector<Vector2>>& holes, float depth,
                                           float creaseDegrees, std::string name) {
    if (!(depth > 0)) throw std::invalid_argument("MeshBuilder::Extrude: the depth must be positive");
    // Every contour wound so the solid lies on its left: the outline counter-clockwise, holes clockwise.
    std::vector<std::vector<Vector2>> contours;
    for (size_t c = 0; c <= holes.size(); ++c) {
        std::vector<Vector2> q = WithoutRepeats(c == 0 ? outline : std::span<const Vector2>(holes[c - 1]), true);
        const char* what = c == 0 ? "the outline" : "a hole";
        if (q.size() < 3)
            throw std::invalid_argument(std::string("MeshBuilder::Extrude: ") + what + " has fewer than 3 points");
        const float area = SignedArea(q);
        if (std::abs(area) <= Eps * Eps)
            throw std::invalid_argument(std::string("MeshBuilder::Extrude: ") + what + " has no area");
        if ((area < 0) == (c == 0)) std::reverse(q.begin(), q.end());
        contours.push_back(std::move(q));
    }
    Vector2 lo = contours[0][0], hi = contours[0][0];
    for (const Vector2& q : contours[0])
        lo = glm::min(lo, q), hi = glm::max(hi, q);
    const Vector2 size = hi - lo;
    auto V = [&](float y) { return (y - lo.y) / size.y; };
    const float zFront = -depth * 0.5f, zBack = depth * 0.5f;
    const float cosCrease = std::cos(creaseDegrees * Pi / 180);

    Writer w;
    for (const std::vector<Vector2>& q : contours) {
        const size_t m = q.size();
        std::vector<Vector2> edge(m);
        std::vector<float> along(m + 1, 0);
        for (size_t i = 0; i < m; ++i) {
            const Vector2 d = q[(i + 1) % m] - q[i];
            edge[i] = glm::normalize(Vector2(d.y, -d.x));
            along[i + 1] = along[i] + glm::length(d);
        }
        // A point's normal on each of its two edges: shared when the corner is smooth.
        auto normalAt = [&](size_t point, size_t onEdge) {
            const Vector2 before = edge[(point + m - 1) % m], after = edge[point % m];
            return glm::dot(before, after) >= cosCrease ? glm::normalize(before + after) : edge[onEdge];
        };
        for (size_t i = 0; i < m; ++i) {
            const size_t j = (i + 1) % m;
            const Vector2 n0 = normalAt(i, i), n1 = normalAt(j, i);
            const float u0 = along[i] / along[m], u1 = along[i + 1] / along[m];
            const int32_t a = w.Add({q[i], zFront}, {n0, 0}, {u0, V(q[i].y)});
            const int32_t b = w.Add({q[j], zFront}, {n1, 0}, {u1, V(q[j].y)});
            const int32_t c = w.Add({q[i], zBack}, {n0, 0}, {u0, V(q[i].y)});
            const int32_t d = w.Add({q[j], zBack}, {n1, 0}, {u1, V(q[j].y)});
            const Vector3 facing(edge[i], 0);
            w.Triangle(a, b, d, facing);
            w.Triangle(a, d, c, facing);
        }
    }

    std::vector<Vector2> pts = contours[0];
    std::vector<std::pair<size_t, size_t>> holeRanges;
    for (size_t c = 1; c < contours.size(); ++c) {
        holeRanges.push_back({pts.size(), contours[c].size()});
        pts.insert(pts.end(), contours[c].begin(), contours[c].end());
    }
    const std::vector<int32_t> capTris = Triangulate(pts, contours[0].size(), holeRanges);
    for (float side : {-1.0f, 1.0f}) {
        const int32_t first = static_cast<int32_t>(w.v.size());
        const Vector3 normal(0, 0, side);
        for (const Vector2& q : pts) {
            const float u = (q.x - lo.x) / size.x;
            w.Add({q, side < 0 ? zFront : zBack}, normal, {side < 0 ? u : 1 - u, V(q.y)});
        }
        for (size_t t = 0; t < capTris.size(); t += 3) {
            w.Triangle(first + capTris[t], first + capTris[t + 1], first + capTris[t + 2], normal);
        }
    }
    return w.Build(std::move(name));
}

std::unique_ptr<Mesh> MeshBuilder::RoundedBox(Vector3 size, float radius, int32_t steps, std::string name) {
    if (!(size.x > 0 && size.y > 0 && size.z > 0))
        throw std::invalid_argument("MeshBuilder::RoundedBox: every side must be positive");
    if (steps < 1) throw std::invalid_argument("MeshBuilder::RoundedBox: needs at least 1 step");
    const Vector3 half = size * 0.5f;
    radius = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}));
    const Vector3 inner = half - Vector3(radius);
    // Grid lines per axis: the rounding's facets at both ends, one flat span between.
    auto lines = [&](int axis) {
        std::vector<float> l;
        const int32_t n = radius > 0 ? steps : 0;
        for (int32_t k = 0; k <= n; ++k)
            l.push_back(-half[axis] + radius * static_cast<float>(k) / static_cast<float>(std::max(n, 1)));
        for (int32_t k = 0; k <= n; ++k)
            l.push_back(inner[axis] + radius * static_cast<float>(k) / static_cast<float>(std::max(n, 1)));
        std::vector<float> out;
        for (float x : l) {
            if (out.empty() || x - out.back() > Eps) out.push_back(x);
        }
        return out;
    };
    const std::vector<float> grid[3] = {lines(0), lines(1), lines(2)};

    Writer w;
    for (int axis = 0; axis < 3; ++axis) {
        const int a = (axis + 1) % 3, b = (axis + 2) % 3;
        for (float side : {-1.0f, 1.0f}) {
            const int32_t first = static_cast<int32_t>(w.v.size());
            const size_t na = grid[a].size(), nb = grid[b].size();
            for (size_t i = 0; i < na; ++i) {
                for (size_t j = 0; j < nb; ++j) {
                    Vector3 p(0);
                    p[axis] = side * half[axis];
                    p[a] = grid[a][i];
                    p[b] = grid[b][j];
                    // Onto the rounding: the nearest point of the inner box, pushed out by the radius.
                    const Vector3 core = glm::clamp(p, -inner, inner);
                    Vector3 normal(0);
                    normal[axis] = side;
                    if (glm::length(p - core) > Eps) normal = glm::normalize(p - core);
                    const Vector3 at = core + normal * radius + (radius > 0 ? Vector3(0) : p - core);
                    // u across the face: the horizontal in-face axis for the sides, X on the top and bottom.
                    const int across = axis == 1 ? 0 : (a == 1 ? b : a);
                    const float u = (p[across] + half[across]) / size[across];
                    w.Add(at, normal, {side > 0 ? u : 1 - u, (at.y + half.y) / size.y});
                }
            }
            Vector3 facing(0);
            facing[axis] = side;
            for (size_t i = 0; i + 1 < na; ++i) {
                for (size_t j = 0; j + 1 < nb; ++j) {
                    const int32_t c = first + static_cast<int32_t>(i * nb + j);
                    const int32_t right = c + static_cast<int32_t>(nb);
                    w.Triangle(c, right, right + 1, facing);
                    w.Triangle(c, right + 1, c + 1, facing);
                }
            }
        }
    }
    return w.Build(std::move(name));
}

// Starts at +X and does not repeat the first point at the end. Four segments of radius 1 give
// (1,0), (0,1), (-1,0), (0,-1), and a count of 0 or less gives an empty list.
std::vector<Vector2> MeshBuilder::Circle(Vector2 centre, float radius, int32_t segments) {
    std::vector<Vector2> out;
    for (int32_t s = 0; s < segments; ++s) {
        const float phi = 2 * Pi * static_cast<float>(s) / static_cast<float>(segments);
        out.push_back(centre + radius * Vector2(std::cos(phi), std::sin(phi)));
    }
    return out;
}

std::vector<Vector2> MeshBuilder::RoundedRect(Vector2 centre, Vector2 size, float radius, int32_t cornerSegments) {
    const Vector2 half = size * 0.5f;
    radius = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    const Vector2 inner = half - Vector2(radius);
    // Arc centres from the lower right, counter-clockwise. Corner c starts at -90 + 90 * c
    // degrees, so each arc ends in the direction where the next begins.
    const Vector2 corners[4] = {{inner.x, -inner.y}, {inner.x, inner.y}, {-inner.x, inner.y}, {-inner.x, -inner.y}};
    // Radius 0 takes one point per corner, which leaves a plain rectangle.
    const int32_t steps = radius > 0 ? std::max(cornerSegments, 1) : 0;
    std::vector<Vector2> out;
    for (int32_t c = 0; c < 4; ++c) {
        const float start = -Pi / 2 + static_cast<float>(c) * Pi / 2;
        for (int32_t s = 0; s <= steps; ++s) {
            const float phi = start + (Pi / 2) * static_cast<float>(s) / static_cast<float>(std::max(steps, 1));
            out.push_back(centre + corners[c] + radius * Vector2(std::cos(phi), std::sin(phi)));
        }
    }
    // Where the radius is half a side, neighbouring arcs meet and repeat a point. A 2 x 2 square
    // with radius 1 and 2 segments per corner yields 12 points, of which 8 remain.
    return WithoutRepeats(out, true);
}

} // namespace Engine
