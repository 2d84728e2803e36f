#include "platform/slicer/MeshSlicer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/slicer/detail/CapBuilder.h"
#include "platform/slicer/detail/FlatHashMap.h"

namespace Engine {
namespace {

// Vertices closer to the plane than this (times the mesh's size) count as on it, so a cut
// through a vertex neither makes slivers nor opens a crack between neighbours.
constexpr float RelativeEpsilon = 1e-5f;

enum : uint8_t { Negative = 1, Positive = 2, OnPlane = 4 };

struct EdgeHash {
    uint64_t operator()(uint64_t k) const { return k * 0x9E3779B97F4A7C15ull >> 17; }
};

struct PointKey {
    uint32_t x, y, z;
    bool operator==(const PointKey&) const = default;
};
struct PointHash {
    uint64_t operator()(const PointKey& k) const {
        return ((uint64_t(k.x) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(k.y) * 0xC2B2AE3D27D4EB4Full) ^
                (uint64_t(k.z) * 0x165667B19E3779F9ull)) >>
               13;
    }
};

// The crossing point of one input edge, present in both parts.
struct Crossing {
    int32_t negative = -1;
    int32_t positive = -1;
    int32_t point = -1;
};

// One side's output under construction.
struct PartBuilder {
    SliceMesh mesh;
    std::vector<int32_t> remap;               // input vertex -> vertex here, -1 until used
    std::vector<detail::CapSegment> segments; // its triangles' edges lying on the plane

    PartBuilder(const SliceMesh& in, size_t reserveVertices) {
        remap.assign(in.vertices.size(), -1);
        mesh.vertices.reserve(reserveVertices);
        mesh.normals.reserve(reserveVertices);
        mesh.uv.reserve(reserveVertices);
        mesh.subMeshes.resize(in.subMeshes.size() + 1);
        for (size_t s = 0; s < in.subMeshes.size(); ++s)
            mesh.subMeshes[s].reserve(in.subMeshes[s].size());
    }

    int32_t Add(const Vector3& p, const Vector3& n, const Vector2& t) {
        mesh.vertices.push_back(p);
        mesh.normals.push_back(n);
        mesh.uv.push_back(t);
        return static_cast<int32_t>(mesh.vertices.size()) - 1;
    }

    int32_t Copy(const SliceMesh& in, int32_t i) {
        int32_t& r = remap[static_cast<size_t>(i)];
        if (r < 0) r = Add(in.vertices[i], in.normals[i], in.uv[i]);
        return r;
    }
};

class Cutter {
public:
    // A plane with a non-unit normal is scaled to a unit one (same points); a zero or
    // non-finite one is refused in CheckArrays.
    Cutter(const SliceMesh& in, const Plane& plane, const CapOptions& cap) : in_(in), plane_(plane), cap_(cap) {
        const float len = glm::length(plane.normal);
        if (std::isfinite(len) && len > 0) plane_ = Plane(plane.normal / len, plane.distance / len);
    }

    MeshSliceOutcome Run() {
        MeshSliceOutcome out;
        const size_t triangles = in_.TriangleCount();
        if (triangles > MeshSlicer::MaxTriangles) {
            return Refuse(MeshSliceOutcome::Status::TooLarge, std::to_string(triangles) + " triangles, more than the " +
                                                                  std::to_string(MeshSlicer::MaxTriangles) +
                                                                  " a cut accepts");
        }
        if (std::string why = CheckArrays(); !why.empty()) return Refuse(MeshSliceOutcome::Status::Invalid, why);
        if (std::string why = Classify(); !why.empty()) return Refuse(MeshSliceOutcome::Status::Invalid, why);
        if (std::string why = CheckIndices(); !why.empty()) return Refuse(MeshSliceOutcome::Status::Invalid, why);
        // Unused vertices may still make this pass; the parts' emptiness below is the final word.
        if (!(seen_ & Negative) || !(seen_ & Positive))
            return Refuse(MeshSliceOutcome::Status::NotCrossed, "the plane does not cross the mesh");

        const size_t n = in_.vertices.size();
        PartBuilder neg(in_, n), pos(in_, n);
        neg_ = &neg;
        pos_ = &pos;
        pointOf_.assign(n, -1);
        crossings_ = detail::FlatHashMap<uint64_t, Crossing, EdgeHash>(
            64 + 4 * static_cast<size_t>(std::sqrt(static_cast<double>(triangles))));

        for (size_t s = 0; s < in_.subMeshes.size(); ++s)
            SplitSubMesh(s);
        if (neg.mesh.vertices.empty() || pos.mesh.vertices.empty() || !HasTriangles(neg.mesh) ||
            !HasTriangles(pos.mesh))
            return Refuse(MeshSliceOutcome::Status::NotCrossed, "the plane only touches the mesh");

        const Vector3 n3 = plane_.normal;
        detail::CapBuilder caps(points_, n3);
        const std::vector<int32_t> negCap = caps.Build(neg.segments);
        // Usually the positive part's edges on the plane are the negative part's reversed: the
        // same loops, so the same triangles serve, turned over. Faces lying in the plane differ.
        const std::vector<int32_t> posCap = Mirrored(neg.segments, pos.segments) ? negCap : caps.Build(pos.segments);
        AddCap(neg, negCap, caps, n3, false);
        AddCap(pos, posCap, caps, -n3, true);

        out.status = MeshSliceOutcome::Status::Cut;
        out.negative = std::move(neg.mesh);
        out.positive = std::move(pos.mesh);
        return out;
    }

private:
    static MeshSliceOutcome Refuse(MeshSliceOutcome::Status status, std::string reason) {
        MeshSliceOutcome out;
        out.status = status;
        out.reason = std::move(reason);
        return out;
    }

    static bool HasTriangles(const SliceMesh& m) {
        for (const auto& s : m.subMeshes)
            if (!s.empty()) return true;
        return false;
    }

    std::string CheckArrays() const {
        const size_t n = in_.vertices.size();
        if (in_.normals.size() != n || in_.uv.size() != n) {
            return "normals (" + std::to_string(in_.normals.size()) + ") and uv (" + std::to_string(in_.uv.size()) +
                   ") must match the " + std::to_string(n) + " vertices";
        }
        if (n > static_cast<size_t>(INT32_MAX / 2)) return "too many vertices for 32-bit indices";
        const float len = glm::length(plane_.normal);
        if (!std::isfinite(len) || !std::isfinite(plane_.distance) || std::abs(len - 1.0f) > 1e-3f)
            return "the plane's normal must be finite and non-zero, and its distance finite";
        return {};
    }

    // Signed distances and sides of every vertex; also rejects non-finite data.
    std::string Classify() {
        const size_t n = in_.vertices.size();
        dist_.resize(n);
        side_.resize(n);
        float extent = std::abs(plane_.distance);
        for (size_t i = 0; i < n; ++i) {
            const Vector3& p = in_.vertices[i];
            const Vector3& nn = in_.normals[i];
            const Vector2& t = in_.uv[i];
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(nn.x) ||
                !std::isfinite(nn.y) || !std::isfinite(nn.z) || !std::isfinite(t.x) || !std::isfinite(t.y))
                return "vertex " + std::to_string(i) + " has a non-finite position, normal or uv";
            dist_[i] = plane_.GetDistanceToPoint(p);
            extent = std::max({extent, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
        }
        epsilon_ = RelativeEpsilon * std::max(1.0f, extent);
        for (size_t i = 0; i < n; ++i) {
            const float d = dist_[i];
            side_[i] = d > epsilon_ ? Positive : d < -epsilon_ ? Negative : OnPlane;
            seen_ |= side_[i];
        }
        return {};
    }

    std::string CheckIndices() const {
        const auto n = static_cast<uint32_t>(in_.vertices.size());
        for (size_t s = 0; s < in_.subMeshes.size(); ++s) {
            const auto& tris = in_.subMeshes[s];
            if (tris.size() % 3 != 0)
                return "sub-mesh " + std::to_string(s) + " has " + std::to_string(tris.size()) +
                       " indices, not a multiple of 3";
            // Unsigned, a negative index is huge: one max over the list (it vectorises) finds both kinds.
            uint32_t largest = 0;
            for (int32_t i : tris)
                largest = std::max(largest, static_cast<uint32_t>(i));
            if (!tris.empty() && largest >= n) {
                for (int32_t i : tris)
                    if (static_cast<uint32_t>(i) >= n)
                        return "sub-mesh " + std::to_string(s) + " has index " + std::to_string(i) + " outside " +
                               std::to_string(n) + " vertices";
            }
        }
        return {};
    }

    // The weld id of a point on the plane: points closer than epsilon share one id, so a seam's
    // copies (equal or nearly equal positions) do not break a loop. Cells are 2 epsilon wide, so
    // any point within epsilon sits in one of the 8 cells towards p's nearest cell corner.
    int32_t PointId(const Vector3& p) {
        const float inv = 0.5f / epsilon_;
        const Vector3 f = p * inv;
        const Vector3 c = glm::floor(f);
        const int32_t cx = static_cast<int32_t>(c.x), cy = static_cast<int32_t>(c.y), cz = static_cast<int32_t>(c.z);
        const int32_t sx = f.x - c.x < 0.5f ? -1 : 1, sy = f.y - c.y < 0.5f ? -1 : 1, sz = f.z - c.z < 0.5f ? -1 : 1;
        const float limit = epsilon_ * epsilon_;
        for (int32_t k = 0; k < 8; ++k) {
            const PointKey key{uint32_t(cx + ((k & 1) ? sx : 0)), uint32_t(cy + ((k & 2) ? sy : 0)),
                               uint32_t(cz + ((k & 4) ? sz : 0))};
            const int32_t* head = cells_.Find(key);
            for (int32_t id = head ? *head : -1; id >= 0; id = nextInCell_[static_cast<size_t>(id)]) {
                const Vector3 d = points_[static_cast<size_t>(id)] - p;
                if (glm::dot(d, d) <= limit) return id;
            }
        }
        const auto id = static_cast<int32_t>(points_.size());
        points_.push_back(p);
        bool inserted = false;
        int32_t& head = cells_.FindOrInsert({uint32_t(cx), uint32_t(cy), uint32_t(cz)}, -1, inserted);
        nextInCell_.push_back(head);
        head = id;
        return id;
    }

    int32_t OnPlanePoint(int32_t i) {
        int32_t& id = pointOf_[static_cast<size_t>(i)];
        if (id < 0) id = PointId(in_.vertices[i]);
        return id;
    }

    // `a` on the negative side, `b` on the positive: the order makes the point identical for
    // every copy of the edge (seams), whichever triangle meets it first.
    const Crossing& Cross(int32_t a, int32_t b) {
        const uint64_t key = (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
        bool inserted = false;
        Crossing& c = crossings_.FindOrInsert(key, Crossing{}, inserted);
        if (inserted) {
            const float da = dist_[a], db = dist_[b];
            const float t = da / (da - db);
            const Vector3 p = in_.vertices[a] + (in_.vertices[b] - in_.vertices[a]) * t;
            Vector3 n = in_.normals[a] + (in_.normals[b] - in_.normals[a]) * t;
            const float len = glm::length(n);
            n = len > 1e-12f ? n / len : in_.normals[a];
            const Vector2 uv = in_.uv[a] + (in_.uv[b] - in_.uv[a]) * t;
            c.negative = neg_->Add(p, n, uv);
            c.positive = pos_->Add(p, n, uv);
            c.point = PointId(p);
        }
        return c;
    }

    // A corner of a split triangle: its index in one part and its plane point (-1 when off the plane).
    struct Corner {
        int32_t index;
        int32_t point;
    };

    Corner CornerIn(PartBuilder& part, int32_t i) {
        return {part.Copy(in_, i), side_[i] == OnPlane ? OnPlanePoint(i) : -1};
    }

    Corner CrossIn(PartBuilder& part, int32_t a, int32_t b) {
        // Callers pass the edge in triangle order; the crossing is keyed negative first.
        const Crossing& c = side_[a] == Negative ? Cross(a, b) : Cross(b, a);
        return {&part == neg_ ? c.negative : c.positive, c.point};
    }

    // Appends a triangle made by splitting, unless it has no area, and records its edges on the plane.
    void Emit(PartBuilder& part, std::vector<int32_t>& tris, Corner a, Corner b, Corner c) {
        const auto& v = part.mesh.vertices;
        const Vector3 area = glm::cross(v[b.index] - v[a.index], v[c.index] - v[a.index]);
        if (glm::dot(area, area) <= 0) return;
        tris.insert(tris.end(), {a.index, b.index, c.index});
        RecordPlaneEdges(part, a.point, b.point, c.point);
    }

    static void RecordPlaneEdges(PartBuilder& part, int32_t a, int32_t b, int32_t c) {
        if (a >= 0 && b >= 0 && a != b) part.segments.push_back({a, b});
        if (b >= 0 && c >= 0 && b != c) part.segments.push_back({b, c});
        if (c >= 0 && a >= 0 && c != a) part.segments.push_back({c, a});
    }

    void Whole(PartBuilder& part, size_t s, int32_t i0, int32_t i1, int32_t i2, uint8_t mask) {
        auto& tris = part.mesh.subMeshes[s];
        tris.push_back(part.Copy(in_, i0));
        tris.push_back(part.Copy(in_, i1));
        tris.push_back(part.Copy(in_, i2));
        if (mask & OnPlane) {
            auto pt = [&](int32_t i) { return side_[i] == OnPlane ? OnPlanePoint(i) : -1; };
            RecordPlaneEdges(part, pt(i0), pt(i1), pt(i2));
        }
    }

    void SplitSubMesh(size_t s) {
        const auto& tris = in_.subMeshes[s];
        for (size_t k = 0; k + 2 < tris.size(); k += 3) {
            int32_t i[3] = {tris[k], tris[k + 1], tris[k + 2]};
            const uint8_t mask = side_[i[0]] | side_[i[1]] | side_[i[2]];
            switch (mask & (Negative | Positive)) {
            case Negative:
                Whole(*neg_, s, i[0], i[1], i[2], mask);
                continue;
            case Positive:
                Whole(*pos_, s, i[0], i[1], i[2], mask);
                continue;
            case 0:
                Coplanar(s, i[0], i[1], i[2]);
                continue;
            default:
                break;
            }
            // Rotate (keeping the winding) so the odd corner comes first: the one on the plane if
            // there is one, else the one alone on its side.
            int r = 0;
            if (mask & OnPlane) {
                while (side_[i[r]] != OnPlane)
                    ++r;
            } else {
                while (side_[i[r]] == side_[i[(r + 1) % 3]] || side_[i[r]] == side_[i[(r + 2) % 3]])
                    ++r;
            }
            const int32_t a = i[r], b = i[(r + 1) % 3], c = i[(r + 2) % 3];
            PartBuilder& sideB = side_[b] == Negative ? *neg_ : *pos_;
            PartBuilder& sideC = side_[c] == Negative ? *neg_ : *pos_;
            if (side_[a] == OnPlane) {
                // The plane runs from a to the crossing on bc.
                Emit(sideB, sideB.mesh.subMeshes[s], CornerIn(sideB, a), CornerIn(sideB, b), CrossIn(sideB, b, c));
                Emit(sideC, sideC.mesh.subMeshes[s], CornerIn(sideC, a), CrossIn(sideC, b, c), CornerIn(sideC, c));
            } else {
                // a alone; b and c (on one side) make a quad with the two crossings.
                PartBuilder& sideA = side_[a] == Negative ? *neg_ : *pos_;
                Emit(sideA, sideA.mesh.subMeshes[s], CornerIn(sideA, a), CrossIn(sideA, a, b), CrossIn(sideA, a, c));
                const Corner xab = CrossIn(sideB, a, b), xac = CrossIn(sideB, a, c);
                Emit(sideB, sideB.mesh.subMeshes[s], xab, CornerIn(sideB, b), CornerIn(sideB, c));
                Emit(sideB, sideB.mesh.subMeshes[s], xab, CornerIn(sideB, c), xac);
            }
        }
    }

    // A triangle lying in the plane belongs to the part it bounds: facing +normal, the solid
    // behind it is on the negative side.
    void Coplanar(size_t s, int32_t i0, int32_t i1, int32_t i2) {
        const Vector3 area = glm::cross(in_.vertices[i1] - in_.vertices[i0], in_.vertices[i2] - in_.vertices[i0]);
        const float facing = glm::dot(area, plane_.normal);
        if (facing == 0) return;
        PartBuilder& part = facing > 0 ? *neg_ : *pos_;
        Whole(part, s, i0, i1, i2, OnPlane);
    }

    static bool Mirrored(const std::vector<detail::CapSegment>& a, const std::vector<detail::CapSegment>& b) {
        if (a.size() != b.size()) return false;
        std::vector<uint64_t> ka, kb;
        ka.reserve(a.size());
        kb.reserve(b.size());
        for (const auto& s : a)
            ka.push_back((uint64_t(uint32_t(s.from)) << 32) | uint32_t(s.to));
        for (const auto& s : b)
            kb.push_back((uint64_t(uint32_t(s.to)) << 32) | uint32_t(s.from));
        std::sort(ka.begin(), ka.end());
        std::sort(kb.begin(), kb.end());
        return ka == kb;
    }

    void AddCap(PartBuilder& part, const std::vector<int32_t>& tris, const detail::CapBuilder& caps,
                const Vector3& facing, bool flip) {
        auto& capTris = part.mesh.subMeshes.back();
        if (tris.empty()) return;
        std::vector<int32_t> vertexOf(points_.size(), -1);
        capTris.reserve(tris.size());
        for (size_t k = 0; k + 2 < tris.size(); k += 3) {
            int32_t t[3] = {tris[k], tris[k + 1], tris[k + 2]};
            if (flip) std::swap(t[1], t[2]);
            for (int32_t p : t) {
                int32_t& v = vertexOf[static_cast<size_t>(p)];
                if (v < 0) v = part.Add(points_[p], facing, caps.Planar(p) * cap_.uvScale);
                capTris.push_back(v);
            }
        }
    }

    const SliceMesh& in_;
    Plane plane_;
    const CapOptions cap_;
    std::vector<float> dist_;
    std::vector<uint8_t> side_;
    uint8_t seen_ = 0;
    float epsilon_ = 0;
    PartBuilder* neg_ = nullptr;
    PartBuilder* pos_ = nullptr;
    std::vector<int32_t> pointOf_;
    std::vector<Vector3> points_;
    detail::FlatHashMap<PointKey, int32_t, PointHash> cells_{64};
    std::vector<int32_t> nextInCell_;
    detail::FlatHashMap<uint64_t, Crossing, EdgeHash> crossings_{16};
};

} // namespace

MeshSliceOutcome MeshSlicer::Cut(const SliceMesh& mesh, const Plane& localPlane, const CapOptions& cap) {
    return Cutter(mesh, localPlane, cap).Run();
}

} // namespace Engine
