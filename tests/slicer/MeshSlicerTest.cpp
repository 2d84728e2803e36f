#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <tuple>

#include "platform/render/Mesh.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/slicer/MeshSlicer.h"

using namespace Engine;

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Test meshes: every face gets its own vertices (seams, as real meshes have), wound so that
// cross(b - a, c - a) points out of the front, the engine's convention.
struct Builder {
    SliceMesh mesh;

    Builder() { mesh.subMeshes.resize(1); }

    int32_t Add(const Vector3& p, const Vector3& n, const Vector2& uv) {
        mesh.vertices.push_back(p);
        mesh.normals.push_back(n);
        mesh.uv.push_back(uv);
        return static_cast<int32_t>(mesh.vertices.size()) - 1;
    }
    // A planar quad p0..p3 in order around it, facing `n`; uv runs over the corners.
    void Quad(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& n,
              int32_t subMesh = 0) {
        int32_t i[4] = {Add(p0, n, {0, 0}), Add(p1, n, {1, 0}), Add(p2, n, {1, 1}), Add(p3, n, {0, 1})};
        if (glm::dot(glm::cross(p1 - p0, p2 - p0), n) < 0) std::swap(i[1], i[3]);
        auto& t = mesh.subMeshes[static_cast<size_t>(subMesh)];
        t.insert(t.end(), {i[0], i[1], i[2], i[0], i[2], i[3]});
    }
};

// A union of unit cubes on the integer grid, only its outer faces: L shapes, separate boxes, a
// square ring with a hole, each closed and with grid corners that a plane can hit exactly.
SliceMesh Voxels(const std::set<std::array<int, 3>>& cells) {
    Builder b;
    for (const auto& c : cells) {
        const Vector3 o(static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]));
        for (int axis = 0; axis < 3; ++axis) {
            for (int dir : {-1, 1}) {
                std::array<int, 3> nb = c;
                nb[static_cast<size_t>(axis)] += dir;
                if (cells.count(nb)) continue;
                Vector3 n(0);
                n[axis] = static_cast<float>(dir);
                const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                Vector3 base = o;
                base[axis] += dir > 0 ? 1.0f : 0.0f;
                Vector3 du(0), dv(0);
                du[u] = 1;
                dv[v] = 1;
                b.Quad(base, base + du, base + du + dv, base + dv, n);
            }
        }
    }
    return b.mesh;
}

// A capped tube around Y: outer radius `outer`, inner `inner` (0 for a solid cylinder), height h centred on 0.
SliceMesh Tube(float outer, float inner, float h, int32_t segments) {
    Builder b;
    auto at = [&](float radius, int32_t k, float y) {
        const float phi = 2 * Pi * static_cast<float>(k % segments) / static_cast<float>(segments);
        return Vector3(radius * std::sin(phi), y, radius * std::cos(phi));
    };
    const float top = h / 2, bottom = -h / 2;
    for (int32_t k = 0; k < segments; ++k) {
        const Vector3 out = glm::normalize(at(1, k, 0) + at(1, k + 1, 0));
        b.Quad(at(outer, k, bottom), at(outer, k + 1, bottom), at(outer, k + 1, top), at(outer, k, top), out);
        if (inner > 0) {
            b.Quad(at(inner, k, bottom), at(inner, k + 1, bottom), at(inner, k + 1, top), at(inner, k, top), -out);
            b.Quad(at(inner, k, top), at(inner, k + 1, top), at(outer, k + 1, top), at(outer, k, top), {0, 1, 0});
            b.Quad(at(inner, k, bottom), at(inner, k + 1, bottom), at(outer, k + 1, bottom), at(outer, k, bottom),
                   {0, -1, 0});
        } else {
            for (float y : {top, bottom}) {
                const Vector3 n(0, y > 0 ? 1 : -1, 0);
                const int32_t c = b.Add({0, y, 0}, n, {0.5f, 0.5f});
                const int32_t p = b.Add(at(outer, k, y), n, {0, 1});
                const int32_t q = b.Add(at(outer, k + 1, y), n, {1, 1});
                const bool keep =
                    glm::dot(glm::cross(at(outer, k, y) - Vector3(0, y, 0), at(outer, k + 1, y) - Vector3(0, y, 0)),
                             n) > 0;
                auto& t = b.mesh.subMeshes[0];
                if (keep)
                    t.insert(t.end(), {c, p, q});
                else
                    t.insert(t.end(), {c, q, p});
            }
        }
    }
    return b.mesh;
}

// The area of a regular n-gon of circumradius r.
float NGon(int32_t n, float r) {
    return 0.5f * static_cast<float>(n) * r * r * std::sin(2 * Pi / static_cast<float>(n));
}

double Volume(const SliceMesh& m) {
    double v = 0;
    for (const auto& s : m.subMeshes) {
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            const glm::dvec3 a(m.vertices[s[i]]), b(m.vertices[s[i + 1]]), c(m.vertices[s[i + 2]]);
            v += glm::dot(a, glm::cross(b, c)) / 6.0;
        }
    }
    return v;
}

// Positions welded on a fine grid, so seams and near-seams count as one point.
std::tuple<long, long, long> Weld(const Vector3& p) {
    return {std::lround(p.x * 1e5), std::lround(p.y * 1e5), std::lround(p.z * 1e5)};
}

// Every directed edge (by welded position) must meet its reverse exactly once: closed and
// consistently wound. Returns a description of the first fault.
std::string ClosedFault(const SliceMesh& m) {
    std::map<std::pair<std::tuple<long, long, long>, std::tuple<long, long, long>>, int> edges;
    for (const auto& s : m.subMeshes) {
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            const auto a = Weld(m.vertices[s[i]]), b = Weld(m.vertices[s[i + 1]]), c = Weld(m.vertices[s[i + 2]]);
            if (a == b || b == c || c == a) continue; // a sphere's pole triangles have no area and no edges
            ++edges[{a, b}];
            ++edges[{b, c}];
            ++edges[{c, a}];
        }
    }
    for (const auto& [e, count] : edges) {
        auto it = edges.find({e.second, e.first});
        const int reverse = it == edges.end() ? 0 : it->second;
        if (count != 1 || reverse != 1) {
            const auto& [x, y, z] = e.first;
            return "edge from (" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z) +
                   ")e-5 used " + std::to_string(count) + " times, its reverse " + std::to_string(reverse);
        }
    }
    return {};
}

struct Frame {
    Vector3 u, v;
    explicit Frame(const Vector3& n) {
        u = glm::normalize(glm::cross(std::abs(n.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0), n));
        v = glm::cross(n, u);
    }
    glm::dvec2 operator()(const Vector3& p) const { return {glm::dot(p, u), glm::dot(p, v)}; }
};

// Whether two triangles' interiors overlap by more than `tol` (separating axes of their edges).
bool Overlap(const std::array<glm::dvec2, 3>& a, const std::array<glm::dvec2, 3>& b, double tol) {
    for (const auto* t : {&a, &b}) {
        for (int k = 0; k < 3; ++k) {
            const glm::dvec2 e = (*t)[(k + 1) % 3] - (*t)[k];
            const glm::dvec2 axis(-e.y, e.x);
            double amin = 1e300, amax = -1e300, bmin = 1e300, bmax = -1e300;
            for (const auto& p : a)
                amin = std::min(amin, glm::dot(p, axis)), amax = std::max(amax, glm::dot(p, axis));
            for (const auto& p : b)
                bmin = std::min(bmin, glm::dot(p, axis)), bmax = std::max(bmax, glm::dot(p, axis));
            const double len = glm::length(axis);
            if (std::min(amax, bmax) - std::max(amin, bmin) <= tol * len) return false;
        }
    }
    return true;
}

struct CapReport {
    double area = 0;
    std::string fault;
};

// The part's last sub-mesh: faces `facing`, normals equal it, flat in the plane, no two triangles overlap.
CapReport CheckCap(const SliceMesh& m, const Plane& plane, const Vector3& facing) {
    CapReport r;
    const auto& cap = m.subMeshes.back();
    const Frame frame(plane.normal);
    std::vector<std::array<glm::dvec2, 3>> tris;
    for (size_t i = 0; i + 2 < cap.size(); i += 3) {
        const Vector3 &a = m.vertices[cap[i]], &b = m.vertices[cap[i + 1]], &c = m.vertices[cap[i + 2]];
        const Vector3 cross = glm::cross(b - a, c - a);
        r.area += 0.5 * glm::length(glm::dvec3(cross));
        // Collinear points of the section (a side face's diagonal meeting the plane) leave slivers
        // whose float winding is noise; anything with real area must face the right way.
        const float longest = std::max({glm::length(b - a), glm::length(c - b), glm::length(a - c)});
        if (glm::dot(cross, facing) < -1e-5f * longest * longest) r.fault = "a cap triangle faces away from the cut";
        for (int32_t k : {cap[i], cap[i + 1], cap[i + 2]}) {
            if (std::abs(plane.GetDistanceToPoint(m.vertices[k])) > 1e-4f) r.fault = "a cap vertex is off the plane";
            if (glm::length(m.normals[k] - facing) > 1e-5f) r.fault = "a cap normal is not the facing direction";
        }
        tris.push_back({frame(a), frame(b), frame(c)});
    }
    for (size_t i = 0; i < tris.size() && r.fault.empty(); ++i)
        for (size_t j = i + 1; j < tris.size(); ++j)
            if (Overlap(tris[i], tris[j], 1e-6)) {
                r.fault = "cap triangles " + std::to_string(i) + " and " + std::to_string(j) + " overlap";
                break;
            }
    return r;
}

// Every vertex the cut made (not a copy of an input vertex) lies on an input edge, with normal and
// uv interpolated at the same point of it.
std::string CrossingFault(const SliceMesh& in, const SliceMesh& part, const Plane& plane) {
    std::set<std::tuple<long, long, long>> original;
    for (const Vector3& p : in.vertices)
        original.insert(Weld(p));
    std::set<int32_t> sideVertices;
    for (size_t s = 0; s + 1 < part.subMeshes.size(); ++s)
        sideVertices.insert(part.subMeshes[s].begin(), part.subMeshes[s].end());
    for (int32_t v : sideVertices) {
        const Vector3& p = part.vertices[v];
        if (original.count(Weld(p))) continue;
        if (std::abs(plane.GetDistanceToPoint(p)) > 1e-4f) return "a new vertex is off the plane";
        bool found = false;
        for (const auto& s : in.subMeshes) {
            for (size_t i = 0; i + 2 < s.size() && !found; i += 3) {
                for (int k = 0; k < 3 && !found; ++k) {
                    const int32_t a = s[i + k], b = s[i + (k + 1) % 3];
                    const Vector3 e = in.vertices[b] - in.vertices[a];
                    const float t = glm::dot(p - in.vertices[a], e) / glm::dot(e, e);
                    if (t <= 0 || t >= 1 || glm::length(in.vertices[a] + e * t - p) > 1e-5f) continue;
                    const Vector2 uv = glm::mix(in.uv[a], in.uv[b], t);
                    const Vector3 n = glm::normalize(glm::mix(in.normals[a], in.normals[b], t));
                    // Seam copies of the edge carry other uv: any edge through p that matches will do.
                    if (glm::length(uv - part.uv[v]) < 1e-4f && glm::length(n - part.normals[v]) < 1e-4f) found = true;
                }
            }
        }
        if (!found) return "a new vertex's uv or normal is not interpolated along an input edge";
    }
    return {};
}

struct CutCase {
    const char* name;
    std::function<SliceMesh()> mesh;
    Plane plane;
    double sectionArea;
    double negativeVolume; // -1: half, by symmetry
};

std::set<std::array<int, 3>> Ring() {
    std::set<std::array<int, 3>> cells;
    for (int x = 0; x < 3; ++x)
        for (int z = 0; z < 3; ++z)
            if (x != 1 || z != 1) cells.insert({x, 0, z});
    return cells;
}

// A 5 x 3 slab with two square holes side by side: two holes bridged into one outline.
std::set<std::array<int, 3>> SlabWithTwoHoles() {
    std::set<std::array<int, 3>> cells;
    for (int x = 0; x < 5; ++x)
        for (int z = 0; z < 3; ++z)
            if (z != 1 || (x != 1 && x != 3)) cells.insert({x, 0, z});
    return cells;
}

// A 5 x 5 frame with a separate block in the middle of its hole: outline, hole, island.
std::set<std::array<int, 3>> FrameWithIsland() {
    std::set<std::array<int, 3>> cells{{2, 0, 2}};
    for (int x = 0; x < 5; ++x)
        for (int z = 0; z < 5; ++z)
            if (x == 0 || x == 4 || z == 0 || z == 4) cells.insert({x, 0, z});
    return cells;
}

const Vector3 Diagonal = glm::normalize(Vector3(1, 1, 1));
const Vector3 Tilted = glm::normalize(Vector3(0, 1, 0.3f));

const CutCase Cases[] = {
    // A normal of length 2 is normalised: the same plane x = 0.1.
    {"CubeOffCentre", [] { return SliceMesh::From(*MeshPrimitives::Cube()); }, Plane({2, 0, 0}, -0.2f), 1.0, 0.6},
    // A hexagon of side sqrt(2)/2.
    {"CubeDiagonal", [] { return SliceMesh::From(*MeshPrimitives::Cube()); }, Plane(Diagonal, 0.0f),
     0.75 * std::sqrt(3.0), 0.5},
    {"PrimitiveCylinderAcross", [] { return SliceMesh::From(*MeshPrimitives::Cylinder()); }, Plane({0, 1, 0}, -0.3f),
     NGon(32, 0.5f), NGon(32, 0.5f) * 1.3},
    // The equator's vertices lie on the plane (within rounding).
    {"PrimitiveSphereThroughEquator", [] { return SliceMesh::From(*MeshPrimitives::Sphere()); }, Plane({0, 1, 0}, 0.0f),
     NGon(32, 0.5f), -1},
    {"CylinderTilted", [] { return Tube(1, 0, 2, 40); }, Plane(Tilted, 0.0f), NGon(40, 1) / Tilted.y, NGon(40, 1)},
    {"TubeAcrossHasAHole", [] { return Tube(1, 0.5f, 1, 24); }, Plane({0, 1, 0}, -0.2f), NGon(24, 1) - NGon(24, 0.5f),
     (NGon(24, 1) - NGon(24, 0.5f)) * 0.7},
    // Through the axis and through vertices: two rectangles of (R - r) by h.
    {"TubeAlongAxisTwoLoops", [] { return Tube(1, 0.5f, 1, 24); }, Plane({1, 0, 0}, 0.0f), 2 * 0.5 * 1,
     (NGon(24, 1) - NGon(24, 0.5f)) * 0.5},
    {"LPrismConcaveSection",
     [] {
         return Voxels({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
     },
     Plane({0, 0, 1}, -0.5f), 3, 1.5},
    // Exactly through grid corners, with no face in the plane.
    {"BarThroughVertices",
     [] {
         return Voxels({{0, 0, 0}, {1, 0, 0}});
     },
     Plane({1, 0, 0}, -1.0f), 1, 1},
    // Through corners with the step's top face lying in the plane: it stays a face of the lower part.
    {"LPrismPlaneOnAFace",
     [] {
         return Voxels({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
     },
     Plane({0, 1, 0}, -1.0f), 1, 2},
    {"TwoBoxesTwoLoops",
     [] {
         return Voxels({{0, 0, 0}, {2, 0, 0}});
     },
     Plane({0, 0, 1}, -0.5f), 2, 1},
    {"SquareRingWithHole", [] { return Voxels(Ring()); }, Plane({0, 1, 0}, -0.5f), 8, 4},
    {"SlabWithTwoHoles", [] { return Voxels(SlabWithTwoHoles()); }, Plane({0, -1, 0}, 0.5f), 13, 6.5},
    {"FrameWithIsland", [] { return Voxels(FrameWithIsland()); }, Plane({0, 1, 0}, -0.5f), 17, 8.5},
    {"SquareRingOblique", [] { return Voxels(Ring()); },
     Plane(glm::normalize(Vector3(0.2f, 1, 0.1f)), Vector3(1.5f, 0.5f, 1.5f)),
     8 / glm::normalize(Vector3(0.2f, 1, 0.1f)).y, 4},
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CutTable : public testing::TestWithParam<CutCase> {};

TEST_P(CutTable, PartsAreClosedAndCapsFillTheSection) {
    const CutCase& c = GetParam();
    const SliceMesh in = c.mesh();
    ASSERT_EQ(ClosedFault(in), "") << "the test mesh itself must be closed";
    const MeshSliceOutcome out = MeshSlicer::Cut(in, c.plane, {0.5f});
    const float scale = glm::length(c.plane.normal);
    const Plane plane(c.plane.normal / scale, c.plane.distance / scale);
    ASSERT_TRUE(out.Cut()) << out.reason;
    EXPECT_TRUE(out.reason.empty());

    const double total = Volume(in);
    EXPECT_NEAR(Volume(out.negative), c.negativeVolume < 0 ? total / 2 : c.negativeVolume, 1e-4 * total);
    EXPECT_NEAR(Volume(out.negative) + Volume(out.positive), total, 1e-4 * total);

    for (const auto* part : {&out.negative, &out.positive}) {
        const bool negative = part == &out.negative;
        SCOPED_TRACE(negative ? "negative part" : "positive part");
        ASSERT_EQ(part->subMeshes.size(), in.subMeshes.size() + 1);
        ASSERT_EQ(part->normals.size(), part->vertices.size());
        ASSERT_EQ(part->uv.size(), part->vertices.size());
        EXPECT_EQ(ClosedFault(*part), "");
        for (size_t s = 0; s + 1 < part->subMeshes.size(); ++s)
            for (int32_t i : part->subMeshes[s]) {
                const float d = plane.GetDistanceToPoint(part->vertices[i]);
                EXPECT_TRUE(negative ? d < 1e-4f : d > -1e-4f) << "a vertex on the wrong side: " << d;
            }
        const CapReport cap = CheckCap(*part, plane, negative ? plane.normal : -plane.normal);
        EXPECT_EQ(cap.fault, "");
        EXPECT_NEAR(cap.area, c.sectionArea, 1e-4 * c.sectionArea);
        EXPECT_EQ(CrossingFault(in, *part, plane), "");
        for (const Vector3& n : part->normals)
            EXPECT_NEAR(glm::length(n), 1, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(Meshes, CutTable, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

// Cap uv are the plane coordinates times uvScale, so the grain's scale follows the option.
TEST(MeshSlicerTest, CapUvAreScaledPlaneCoordinates) {
    const SliceMesh cube = SliceMesh::From(*MeshPrimitives::Cube());
    const Plane plane({0, 1, 0}, 0.0f);
    for (float scale : {1.0f, 4.0f}) {
        const MeshSliceOutcome out = MeshSlicer::Cut(cube, plane, {scale});
        ASSERT_TRUE(out.Cut());
        Vector2 lo(1e9f), hi(-1e9f);
        for (int32_t i : out.positive.subMeshes.back()) {
            lo = glm::min(lo, out.positive.uv[i]);
            hi = glm::max(hi, out.positive.uv[i]);
        }
        EXPECT_NEAR(hi.x - lo.x, scale, 1e-5f);
        EXPECT_NEAR(hi.y - lo.y, scale, 1e-5f);
    }
}

// Sub-meshes keep their order and materials: a triangle of sub-mesh 1 stays in sub-mesh 1.
TEST(MeshSlicerTest, SubMeshesKeepTheirOrderAndTheCapComesLast) {
    SliceMesh cube = SliceMesh::From(*MeshPrimitives::Cube());
    // Move the last face (two triangles, facing -Z) into its own sub-mesh.
    std::vector<int32_t> last(cube.subMeshes[0].end() - 6, cube.subMeshes[0].end());
    cube.subMeshes[0].resize(cube.subMeshes[0].size() - 6);
    cube.subMeshes.push_back(std::move(last));
    const MeshSliceOutcome out = MeshSlicer::Cut(cube, Plane({1, 0, 0}, 0.0f));
    ASSERT_TRUE(out.Cut()) << out.reason;
    for (const SliceMesh* part : {&out.negative, &out.positive}) {
        ASSERT_EQ(part->subMeshes.size(), 3u);
        ASSERT_FALSE(part->subMeshes[1].empty());
        for (int32_t i : part->subMeshes[1])
            EXPECT_NEAR(part->vertices[i].z, -0.5f, 1e-6f);
        EXPECT_FALSE(part->subMeshes[2].empty());
    }
}

// Open input: a box missing a face cuts fine, but a loop that cannot close gets no cap.
TEST(MeshSlicerTest, OpenInputIsCutWithoutCappingOpenLoops) {
    SliceMesh box = Voxels({{0, 0, 0}});
    auto& t = box.subMeshes[0];
    // The +X face is the one whose four vertices all have x == 1.
    for (size_t i = 0; i < t.size(); i += 6) {
        if (box.vertices[t[i]].x == 1 && box.vertices[t[i + 1]].x == 1 && box.vertices[t[i + 2]].x == 1) {
            t.erase(t.begin() + static_cast<std::ptrdiff_t>(i), t.begin() + static_cast<std::ptrdiff_t>(i) + 6);
            break;
        }
    }
    ASSERT_EQ(t.size(), 30u);
    const MeshSliceOutcome across = MeshSlicer::Cut(box, Plane({0, 1, 0}, -0.5f));
    ASSERT_TRUE(across.Cut()) << across.reason;
    EXPECT_TRUE(across.negative.subMeshes.back().empty());
    EXPECT_TRUE(across.positive.subMeshes.back().empty());
    // Parallel to the missing face the section is still a closed square and is capped.
    const MeshSliceOutcome parallel = MeshSlicer::Cut(box, Plane({1, 0, 0}, -0.5f));
    ASSERT_TRUE(parallel.Cut()) << parallel.reason;
    EXPECT_FALSE(parallel.negative.subMeshes.back().empty());
    EXPECT_FALSE(parallel.positive.subMeshes.back().empty());
}

struct Refusal {
    const char* name;
    std::function<SliceMesh()> mesh;
    Plane plane;
    MeshSliceOutcome::Status status;
};

SliceMesh Cube() { return SliceMesh::From(*MeshPrimitives::Cube()); }
SliceMesh With(const std::function<void(SliceMesh&)>& edit) {
    SliceMesh m = Cube();
    edit(m);
    return m;
}
const float NaN = std::numeric_limits<float>::quiet_NaN();
const Vector3 EdgeNormal = glm::normalize(Vector3(1, 1, 0));

const Refusal Refusals[] = {
    {"AllOnOneSide", Cube, Plane({0, 1, 0}, -2.0f), MeshSliceOutcome::Status::NotCrossed},
    {"TouchingAFace", Cube, Plane({1, 0, 0}, -0.5f), MeshSliceOutcome::Status::NotCrossed},
    {"TouchingAFaceFromOutside", Cube, Plane({-1, 0, 0}, 0.5f), MeshSliceOutcome::Status::NotCrossed},
    {"TouchingAnEdge", Cube, Plane(EdgeNormal, Vector3(0.5f, 0.5f, 0)), MeshSliceOutcome::Status::NotCrossed},
    {"TouchingAVertex", Cube, Plane(Diagonal, Vector3(0.5f)), MeshSliceOutcome::Status::NotCrossed},
    {"EmptyMesh", [] { return SliceMesh{}; }, Plane({0, 1, 0}, 0.0f), MeshSliceOutcome::Status::NotCrossed},
    {"IndexOutOfRange", [] { return With([](SliceMesh& m) { m.subMeshes[0][4] = 24; }); }, Plane({0, 1, 0}, 0.0f),
     MeshSliceOutcome::Status::Invalid},
    {"NegativeIndex", [] { return With([](SliceMesh& m) { m.subMeshes[0][0] = -1; }); }, Plane({0, 1, 0}, 0.0f),
     MeshSliceOutcome::Status::Invalid},
    {"IndexCountNotTriples", [] { return With([](SliceMesh& m) { m.subMeshes[0].pop_back(); }); },
     Plane({0, 1, 0}, 0.0f), MeshSliceOutcome::Status::Invalid},
    {"NaNPosition", [] { return With([](SliceMesh& m) { m.vertices[3].y = NaN; }); }, Plane({0, 1, 0}, 0.0f),
     MeshSliceOutcome::Status::Invalid},
    {"InfiniteUv", [] { return With([](SliceMesh& m) { m.uv[5].x = std::numeric_limits<float>::infinity(); }); },
     Plane({0, 1, 0}, 0.0f), MeshSliceOutcome::Status::Invalid},
    {"NormalsMissing", [] { return With([](SliceMesh& m) { m.normals.pop_back(); }); }, Plane({0, 1, 0}, 0.0f),
     MeshSliceOutcome::Status::Invalid},
    {"ZeroPlaneNormal", Cube, Plane({0, 0, 0}, 0.0f), MeshSliceOutcome::Status::Invalid},
    {"NaNPlane", Cube, Plane({0, 1, 0}, NaN), MeshSliceOutcome::Status::Invalid},
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class RefusalTable : public testing::TestWithParam<Refusal> {};

TEST_P(RefusalTable, RefusesWithAReasonAndNoParts) {
    const Refusal& r = GetParam();
    const MeshSliceOutcome out = MeshSlicer::Cut(r.mesh(), r.plane);
    EXPECT_EQ(out.status, r.status) << out.reason;
    EXPECT_FALSE(out.Cut());
    EXPECT_FALSE(out.reason.empty());
    EXPECT_TRUE(out.negative.vertices.empty() && out.positive.vertices.empty());
}

INSTANTIATE_TEST_SUITE_P(Inputs, RefusalTable, testing::ValuesIn(Refusals),
                         [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(MeshSlicerTest, MoreThanTheLimitIsTooLargeBeforeAnyWork) {
    SliceMesh huge;
    huge.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    huge.normals.assign(3, {0, 0, 1});
    huge.uv.assign(3, {0, 0});
    huge.subMeshes.assign(1, std::vector<int32_t>((MeshSlicer::MaxTriangles + 1) * 3, 0));
    const MeshSliceOutcome out = MeshSlicer::Cut(huge, Plane({1, 0, 0}, -0.5f));
    EXPECT_EQ(out.status, MeshSliceOutcome::Status::TooLarge);
    EXPECT_NE(out.reason.find("2000001"), std::string::npos) << out.reason;
}

// Into a Mesh and back: the arrays survive, bounds follow, and the mesh changes version once.
TEST(SliceMeshTest, FromFillsMissingArraysAndApplyToReplacesGeometryOnce) {
    Mesh bare;
    bare.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    bare.SetTriangles({0, 2, 1}); // clockwise seen from above: faces +Y
    const SliceMesh s = SliceMesh::From(bare);
    ASSERT_EQ(s.normals.size(), 3u);
    EXPECT_NEAR(s.normals[0].y, 1, 1e-6f);
    EXPECT_EQ(s.uv.size(), 3u);

    const MeshSliceOutcome out = MeshSlicer::Cut(SliceMesh::From(*MeshPrimitives::Cube()), Plane({1, 0, 0}, 0.0f));
    ASSERT_TRUE(out.Cut());
    Mesh target;
    target.SetVertices({{5, 5, 5}});
    const uint64_t before = target.version();
    out.positive.ApplyTo(target);
    EXPECT_EQ(target.version(), before + 1);
    EXPECT_EQ(target.subMeshCount(), 2);
    EXPECT_EQ(target.vertexCount(), static_cast<int32_t>(out.positive.vertices.size()));
    EXPECT_NEAR(target.bounds().min.x, 0, 1e-6f);
    EXPECT_NEAR(target.bounds().max.x, 0.5f, 1e-6f);
    EXPECT_EQ(SliceMesh::From(target).subMeshes, out.positive.subMeshes);

    SliceMesh moved = out.negative;
    moved.MoveTo(target);
    EXPECT_TRUE(moved.vertices.empty());
    EXPECT_NEAR(target.bounds().max.x, 0, 1e-6f);
}

} // namespace

namespace {

// Triangle soups on a coarse grid (so corners fall on the plane, faces lie in it, triangles repeat
// or have no area), cut by grid and random planes: never a throw, and a cut's arrays are consistent.
TEST(MeshSlicerTest, ArbitrarySoupsNeverBreakTheCut) {
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    auto grid = [&] { return static_cast<float>(next() >> 29) - 3.0f; }; // -3..4
    for (int round = 0; round < 300; ++round) {
        SliceMesh m;
        const int32_t vertices = 4 + static_cast<int32_t>(next() % 20);
        for (int32_t i = 0; i < vertices; ++i) {
            m.vertices.push_back({grid(), grid(), grid()});
            m.normals.push_back({0, 1, 0});
            m.uv.push_back({grid(), grid()});
        }
        m.subMeshes.resize(1 + next() % 2);
        for (auto& s : m.subMeshes)
            for (uint32_t k = next() % 60 * 3; k > 0; --k)
                s.push_back(static_cast<int32_t>(next() % vertices));
        const Plane plane = round % 2
                                ? Plane({0, 1, 0}, grid())
                                : Plane(glm::normalize(Vector3(grid(), grid(), grid()) + Vector3(0.1f)), grid() * 0.3f);
        MeshSliceOutcome out;
        ASSERT_NO_THROW(out = MeshSlicer::Cut(m, plane)) << "round " << round;
        if (!out.Cut()) {
            EXPECT_EQ(out.status, MeshSliceOutcome::Status::NotCrossed) << out.reason;
            continue;
        }
        for (const SliceMesh* part : {&out.negative, &out.positive}) {
            ASSERT_EQ(part->subMeshes.size(), m.subMeshes.size() + 1);
            ASSERT_EQ(part->normals.size(), part->vertices.size());
            for (const auto& s : part->subMeshes) {
                ASSERT_EQ(s.size() % 3, 0u);
                for (int32_t i : s)
                    ASSERT_TRUE(i >= 0 && static_cast<size_t>(i) < part->vertices.size());
            }
        }
    }
}

} // namespace

namespace {

// Two boxes sharing only an edge: their sections touch at one point, and the walk through it must
// give two squares, not one self-touching loop with crossing triangles.
TEST(MeshSlicerTest, SectionsTouchingAtAPointGiveTwoLoops) {
    const SliceMesh in = Voxels({{0, 0, 0}, {1, 1, 0}});
    const Plane plane({0, 0, 1}, -0.5f);
    const MeshSliceOutcome out = MeshSlicer::Cut(in, plane);
    ASSERT_TRUE(out.Cut()) << out.reason;
    for (const SliceMesh* part : {&out.negative, &out.positive}) {
        const bool negative = part == &out.negative;
        const CapReport cap = CheckCap(*part, plane, negative ? plane.normal : -plane.normal);
        EXPECT_EQ(cap.fault, "");
        EXPECT_NEAR(cap.area, 2, 1e-5);
    }
}

} // namespace
