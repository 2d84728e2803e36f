#include "platform/render/Mesh.h"

#include <atomic>
#include <stdexcept>

namespace Engine {

// A count above 1 means a ShareGeometry reader still holds the arrays, so the mesh moves to new
// ones and the reader keeps the old. With `keep` false and no reader, the old arrays come back
// still filled, so the caller must overwrite them all.
Mesh::Geometry& Mesh::Writable(bool keep) {
    if (geometry_.use_count() > 1) {
        geometry_ = keep ? std::make_shared<Geometry>(*geometry_) : std::make_shared<Geometry>();
    } else {
        // A reader on another thread that let go of the arrays read them before: its release of the
        // count comes before this fence, and so before the edit.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *geometry_;
}

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    Writable().vertices = std::move(vertices);
    // This also raises the version, so no separate increment is needed here.
    RecalculateBounds();
}

void Mesh::SetNormals(std::vector<Vector3> normals) {
    Writable().normals = std::move(normals);
    ++version_;
}

void Mesh::SetUV(std::vector<Vector2> uv) {
    Writable().uv = std::move(uv);
    ++version_;
}

void Mesh::SetSubMeshCount(int32_t count) {
    // A count of 0 or less becomes 1, so at least one sub-mesh remains. Shrinking drops the
    // triangles of the sub-meshes cut off.
    Writable().subMeshes.resize(static_cast<size_t>(std::max(count, 1)));
    ++version_;
}

void Mesh::SetTriangles(std::vector<int32_t> triangles, int32_t subMesh) {
    if (subMesh < 0) throw std::out_of_range("Mesh::SetTriangles: negative sub-mesh");
    if (triangles.size() % 3 != 0)
        throw std::invalid_argument("Mesh::SetTriangles: index count is not a multiple of 3");
    for (int32_t i : triangles) {
        if (i < 0 || i >= vertexCount()) {
            throw std::out_of_range("Mesh::SetTriangles: index " + std::to_string(i) + " outside " +
                                    std::to_string(vertexCount()) + " vertices");
        }
    }
    Geometry& g = Writable();
    if (subMesh >= subMeshCount()) g.subMeshes.resize(static_cast<size_t>(subMesh) + 1);
    g.subMeshes[static_cast<size_t>(subMesh)] = std::move(triangles);
    ++version_;
}

void Mesh::SetGeometry(std::vector<Vector3> vertices, std::vector<Vector3> normals, std::vector<Vector2> uv,
                       std::vector<std::vector<int32_t>> subMeshes) {
    const size_t n = vertices.size();
    if ((!normals.empty() && normals.size() != n) || (!uv.empty() && uv.size() != n))
        throw std::invalid_argument("Mesh::SetGeometry: normals or uv do not match " + std::to_string(n) + " vertices");
    for (const auto& s : subMeshes) {
        if (s.size() % 3 != 0) throw std::invalid_argument("Mesh::SetGeometry: index count is not a multiple of 3");
        for (int32_t i : s) {
            if (i < 0 || static_cast<size_t>(i) >= n)
                throw std::out_of_range("Mesh::SetGeometry: index " + std::to_string(i) + " outside " +
                                        std::to_string(n) + " vertices");
        }
    }
    if (subMeshes.empty()) subMeshes.resize(1);
    Geometry& g = Writable(false); // every array goes: no copy of what a reader still holds
    g.vertices = std::move(vertices);
    g.normals = std::move(normals);
    g.uv = std::move(uv);
    g.subMeshes = std::move(subMeshes);
    blendShapes_.clear();
    RecalculateBounds(); // the one version bump
}

const std::vector<int32_t>& Mesh::GetTriangles(int32_t subMesh) const {
    return geometry_->subMeshes.at(static_cast<size_t>(subMesh));
}

std::vector<int32_t> Mesh::triangles() const {
    std::vector<int32_t> all;
    for (auto& s : geometry_->subMeshes)
        all.insert(all.end(), s.begin(), s.end());
    return all;
}

void Mesh::RecalculateBounds() {
    ++version_;
    const auto& vertices = geometry_->vertices;
    if (vertices.empty()) {
        bounds_ = {};
        return;
    }
    bounds_ = {vertices[0], vertices[0]};
    for (const auto& v : vertices)
        bounds_.Encapsulate(v);
}

void Mesh::RecalculateNormals() {
    const auto& vertices = geometry_->vertices;
    std::vector<Vector3> n(vertices.size(), Vector3(0));
    for (auto& s : geometry_->subMeshes) {
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            const Vector3 &a = vertices[s[i]], &b = vertices[s[i + 1]], &c = vertices[s[i + 2]];
            // Clockwise front faces in a left-handed world: this cross product points out of the front.
            const Vector3 face = glm::cross(b - a, c - a);
            // The cross product is left unnormalised because its length is twice the triangle's
            // area, which gives the weighting. A right triangle with legs of 2 adds a vector of
            // length 4, one with legs of 1 adds length 1.
            n[s[i]] += face;
            n[s[i + 1]] += face;
            n[s[i + 2]] += face;
        }
    }
    for (auto& v : n) {
        const float len = glm::length(v);
        // Vertices that no triangle uses, or whose faces cancel out, have no direction to
        // normalise and get straight up instead of a division by zero.
        v = len > 1e-12f ? v / len : Vector3(0, 1, 0);
    }
    SetNormals(std::move(n));
}

void Mesh::Clear() {
    // A default Geometry has one empty sub-mesh, so sub-mesh 0 still exists after clearing.
    Writable(false) = Geometry{};
    blendShapes_.clear();
    bounds_ = {};
    ++version_;
}

void Mesh::AddBlendShape(BlendShape shape) {
    const size_t n = geometry_->vertices.size();
    if (shape.deltaVertices.size() != n || (!shape.deltaNormals.empty() && shape.deltaNormals.size() != n)) {
        throw std::invalid_argument("Mesh::AddBlendShape: \"" + shape.name + "\" has " +
                                    std::to_string(shape.deltaVertices.size()) + " deltas for " + std::to_string(n) +
                                    " vertices");
    }
    blendShapes_.push_back(std::move(shape));
}

int32_t Mesh::GetBlendShapeIndex(const std::string& name) const {
    for (size_t i = 0; i < blendShapes_.size(); ++i) {
        if (blendShapes_[i].name == name) return static_cast<int32_t>(i);
    }
    return -1;
}

void Mesh::BakeBlendShapes(std::span<const float> weights, Mesh& out) const {
    std::vector<Vector3> v = geometry_->vertices;
    std::vector<Vector3> n = geometry_->normals;
    bool normalsMoved = false;
    for (size_t s = 0; s < blendShapes_.size() && s < weights.size(); ++s) {
        const float w = weights[s] / 100.0f;
        if (w == 0) continue;
        const BlendShape& shape = blendShapes_[s];
        for (size_t i = 0; i < v.size(); ++i)
            v[i] += shape.deltaVertices[i] * w;
        if (!shape.deltaNormals.empty() && n.size() == v.size()) {
            for (size_t i = 0; i < n.size(); ++i)
                n[i] += shape.deltaNormals[i] * w;
            normalsMoved = true;
        }
    }
    if (normalsMoved) {
        for (auto& x : n) {
            const float len = glm::length(x);
            if (len > 1e-12f) x /= len;
        }
    }
    std::vector<Vector2> uv = geometry_->uv;
    std::vector<std::vector<int32_t>> subMeshes = geometry_->subMeshes;
    Geometry& g = out.Writable(false);
    g.vertices = std::move(v);
    g.normals = std::move(n);
    g.uv = std::move(uv);
    g.subMeshes = std::move(subMeshes);
    out.RecalculateBounds();
}

// The clone gets its own arrays at once instead of sharing them. Its version starts again at 1 and
// it has no GPU copy yet.
std::unique_ptr<Mesh> Mesh::Clone() const {
    auto m = std::make_unique<Mesh>(name());
    m->geometry_ = std::make_shared<Geometry>(*geometry_);
    m->blendShapes_ = blendShapes_;
    m->bounds_ = bounds_;
    return m;
}

} // namespace Engine
