#include "platform/render/Mesh.h"

#include <stdexcept>

namespace Engine {

void Mesh::SetVertices(std::vector<Vector3> vertices) {
    vertices_ = std::move(vertices);
    RecalculateBounds();
}

void Mesh::SetNormals(std::vector<Vector3> normals) {
    normals_ = std::move(normals);
    ++version_;
}

void Mesh::SetUV(std::vector<Vector2> uv) {
    uv_ = std::move(uv);
    ++version_;
}

void Mesh::SetSubMeshCount(int32_t count) {
    subMeshes_.resize(static_cast<size_t>(std::max(count, 1)));
    ++version_;
}

void Mesh::SetTriangles(std::vector<int32_t> triangles, int32_t subMesh) {
    if (subMesh < 0) throw std::out_of_range("Mesh::SetTriangles: negative sub-mesh");
    if (triangles.size() % 3 != 0) throw std::invalid_argument("Mesh::SetTriangles: index count is not a multiple of 3");
    for (int32_t i : triangles) {
        if (i < 0 || i >= vertexCount()) {
            throw std::out_of_range("Mesh::SetTriangles: index " + std::to_string(i) + " outside " +
                                    std::to_string(vertexCount()) + " vertices");
        }
    }
    if (subMesh >= subMeshCount()) subMeshes_.resize(static_cast<size_t>(subMesh) + 1);
    subMeshes_[static_cast<size_t>(subMesh)] = std::move(triangles);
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
    vertices_ = std::move(vertices);
    normals_ = std::move(normals);
    uv_ = std::move(uv);
    subMeshes_ = std::move(subMeshes);
    blendShapes_.clear();
    RecalculateBounds(); // the one version bump
}

const std::vector<int32_t>& Mesh::GetTriangles(int32_t subMesh) const { return subMeshes_.at(static_cast<size_t>(subMesh)); }

std::vector<int32_t> Mesh::triangles() const {
    std::vector<int32_t> all;
    for (auto& s : subMeshes_) all.insert(all.end(), s.begin(), s.end());
    return all;
}

void Mesh::RecalculateBounds() {
    ++version_;
    if (vertices_.empty()) {
        bounds_ = {};
        return;
    }
    bounds_ = {vertices_[0], vertices_[0]};
    for (const auto& v : vertices_) bounds_.Encapsulate(v);
}

void Mesh::RecalculateNormals() {
    std::vector<Vector3> n(vertices_.size(), Vector3(0));
    for (auto& s : subMeshes_) {
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            const Vector3 &a = vertices_[s[i]], &b = vertices_[s[i + 1]], &c = vertices_[s[i + 2]];
            // Clockwise front faces in a left-handed world: this cross product points out of the front.
            const Vector3 face = glm::cross(b - a, c - a);
            n[s[i]] += face;
            n[s[i + 1]] += face;
            n[s[i + 2]] += face;
        }
    }
    for (auto& v : n) {
        const float len = glm::length(v);
        v = len > 1e-12f ? v / len : Vector3(0, 1, 0);
    }
    SetNormals(std::move(n));
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    uv_.clear();
    subMeshes_.assign(1, {});
    blendShapes_.clear();
    bounds_ = {};
    ++version_;
}

void Mesh::AddBlendShape(BlendShape shape) {
    if (shape.deltaVertices.size() != vertices_.size() ||
        (!shape.deltaNormals.empty() && shape.deltaNormals.size() != vertices_.size())) {
        throw std::invalid_argument("Mesh::AddBlendShape: \"" + shape.name + "\" has " +
                                    std::to_string(shape.deltaVertices.size()) + " deltas for " +
                                    std::to_string(vertices_.size()) + " vertices");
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
    std::vector<Vector3> v = vertices_;
    std::vector<Vector3> n = normals_;
    bool normalsMoved = false;
    for (size_t s = 0; s < blendShapes_.size() && s < weights.size(); ++s) {
        const float w = weights[s] / 100.0f;
        if (w == 0) continue;
        const BlendShape& shape = blendShapes_[s];
        for (size_t i = 0; i < v.size(); ++i) v[i] += shape.deltaVertices[i] * w;
        if (!shape.deltaNormals.empty() && n.size() == v.size()) {
            for (size_t i = 0; i < n.size(); ++i) n[i] += shape.deltaNormals[i] * w;
            normalsMoved = true;
        }
    }
    if (normalsMoved) {
        for (auto& x : n) {
            const float len = glm::length(x);
            if (len > 1e-12f) x /= len;
        }
    }
    out.vertices_ = std::move(v);
    out.normals_ = std::move(n);
    out.uv_ = uv_;
    out.subMeshes_ = subMeshes_;
    out.RecalculateBounds();
}

std::unique_ptr<Mesh> Mesh::Clone() const {
    auto m = std::make_unique<Mesh>(name());
    m->vertices_ = vertices_;
    m->normals_ = normals_;
    m->uv_ = uv_;
    m->subMeshes_ = subMeshes_;
    m->blendShapes_ = blendShapes_;
    m->bounds_ = bounds_;
    return m;
}

} // namespace Engine
