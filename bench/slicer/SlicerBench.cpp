// MeshSlicer::Cut on a closed, finely tessellated cylinder (9,800 triangles) through its middle,
// against the least work any slicer does: one pass classifying every vertex by the plane and one
// copying each whole triangle (its vertices remapped once) into its side's arrays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "bench/common/RatioReporter.h"
#include "platform/slicer/MeshSlicer.h"

using namespace Engine;

namespace {

// The triangle count follows from these two: 48 bands of 100 quads give 9,600 triangles and the
// two caps add 100 each, 9,800 in all. kRings must be at least 2, since the height step divides by
// kRings - 1.
constexpr int32_t kSegments = 100;
constexpr int32_t kRings = 49;

// Wall rings from y = 1 down to y = -1 (a seam column duplicated for uv) and two capped ends.
SliceMesh Cylinder() {
    SliceMesh m;
    m.subMeshes.resize(1);
    // Refers into subMeshes, so that vector must not be resized again while the mesh is being
    // filled.
    auto& t = m.subMeshes[0];
    const float pi = std::numbers::pi_v<float>;
    // Grows the three arrays together, so one index serves position, normal and uv.
    // BM_ClassifyAndCopy relies on this when it reads all three with the same index.
    auto add = [&](Vector3 p, Vector3 n, Vector2 uv) {
        m.vertices.push_back(p);
        m.normals.push_back(n);
        m.uv.push_back(uv);
        return static_cast<int32_t>(m.vertices.size()) - 1;
    };
    auto dir = [&](int32_t s) {
        // The remainder sends s = 100 back to angle 0, so the seam column has exactly the
        // positions of column 0. The sine of a rounded 2 * pi would leave a tiny gap.
        const float phi = 2 * pi * static_cast<float>(s % kSegments) / kSegments;
        return Vector3(std::sin(phi), 0, std::cos(phi));
    };
    for (int32_t r = 0; r < kRings; ++r) {
        const float y = 1 - 2 * static_cast<float>(r) / (kRings - 1);
        for (int32_t s = 0; s <= kSegments; ++s)
            add(dir(s) * 0.5f + Vector3(0, y, 0), dir(s), {static_cast<float>(s) / kSegments, (y + 1) / 2});
    }
    for (int32_t r = 0; r + 1 < kRings; ++r) {
        for (int32_t s = 0; s < kSegments; ++s) {
            // A ring holds 101 vertices with the seam, hence the stride of kSegments + 1: r = 0, s
            // = 0 gives the corners 0, 1, 101 and 102.
            const int32_t i = r * (kSegments + 1) + s, below = i + kSegments + 1;
            t.insert(t.end(), {i, i + 1, below, i + 1, below + 1, below});
        }
    }
    // The caps need their own rim vertices because their normals point along y, while the wall's
    // point outwards. The positions repeat those of the first and last wall rings, so the ends
    // meet the wall without sharing indices.
    for (float y : {1.0f, -1.0f}) {
        const Vector3 n(0, y, 0);
        const int32_t centre = add({0, y, 0}, n, {0.5f, 0.5f});
        const int32_t first = static_cast<int32_t>(m.vertices.size());
        for (int32_t s = 0; s < kSegments; ++s)
            add(dir(s) * 0.5f + n, n, Vector2(0.5f) + Vector2(dir(s).x, dir(s).z) * 0.5f);
        for (int32_t s = 0; s < kSegments; ++s) {
            // The rim has no seam vertex, so s = 99 wraps round to first.
            const int32_t a = first + s, b = first + (s + 1) % kSegments;
            if (y > 0)
                t.insert(t.end(), {centre, a, b});
            else
                t.insert(t.end(), {centre, b, a});
        }
    }
    return m;
}

// Built on the first call and then shared. Both benchmarks fetch it before their loops, which
// keeps the construction out of the timing.
const SliceMesh& Mesh() {
    static const SliceMesh mesh = Cylinder();
    return mesh;
}

// Slightly off the ring at y = 0, so every wall quad of one band is split.
const Plane kPlane(glm::normalize(Vector3(0.05f, 1, 0.02f)), Vector3(0, 0.01f, 0));

void BM_Cut(benchmark::State& state) {
    const SliceMesh& mesh = Mesh();
    for (auto _ : state) {
        MeshSliceOutcome out = MeshSlicer::Cut(mesh, kPlane);
        if (!out.Cut()) state.SkipWithError(out.reason.c_str());
        benchmark::DoNotOptimize(out.negative.vertices.data());
        benchmark::DoNotOptimize(out.positive.vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(mesh.TriangleCount()));
}
BENCHMARK(BM_Cut);

void BM_ClassifyAndCopy(benchmark::State& state) {
    const SliceMesh& mesh = Mesh();
    const size_t n = mesh.vertices.size();
    for (auto _ : state) {
        std::vector<uint8_t> side(n);
        for (size_t i = 0; i < n; ++i)
            side[i] = kPlane.GetDistanceToPoint(mesh.vertices[i]) > 0;
        SliceMesh parts[2];
        std::vector<int32_t> remap[2];
        for (int p = 0; p < 2; ++p) {
            // Each part has its own table, where -1 means not copied yet. A vertex used by
            // triangles on both sides is therefore copied once into each part. Neither part can
            // need more than n vertices, so the reserves below rule out regrowth.
            remap[p].assign(n, -1);
            parts[p].vertices.reserve(n);
            parts[p].normals.reserve(n);
            parts[p].uv.reserve(n);
            parts[p].subMeshes.resize(mesh.subMeshes.size());
            for (size_t s = 0; s < mesh.subMeshes.size(); ++s)
                parts[p].subMeshes[s].reserve(mesh.subMeshes[s].size());
        }
        for (size_t s = 0; s < mesh.subMeshes.size(); ++s) {
            const auto& tris = mesh.subMeshes[s];
            for (size_t k = 0; k + 2 < tris.size(); k += 3) {
                // The first corner alone picks the part, so a triangle crossing the plane is
                // copied whole. A corner exactly on the plane counts as side 0.
                const int p = side[tris[k]];
                SliceMesh& part = parts[p];
                for (size_t c = 0; c < 3; ++c) {
                    const int32_t i = tris[k + c];
                    int32_t& r = remap[p][i];
                    if (r < 0) {
                        r = static_cast<int32_t>(part.vertices.size());
                        part.vertices.push_back(mesh.vertices[i]);
                        part.normals.push_back(mesh.normals[i]);
                        part.uv.push_back(mesh.uv[i]);
                    }
                    part.subMeshes[s].push_back(r);
                }
            }
        }
        benchmark::DoNotOptimize(parts[0].vertices.data());
        benchmark::DoNotOptimize(parts[1].vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(mesh.TriangleCount()));
}
BENCHMARK(BM_ClassifyAndCopy);

} // namespace

int main(int argc, char** argv) {
    // The names must match the functions registered with BENCHMARK above.
    return Bench::RunWithRatios(argc, argv, {{"slicer cut", "BM_Cut", "BM_ClassifyAndCopy", 3.0}});
}
