#include "platform/render/MeshShape.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Mesh.h"

namespace Engine {

bool MeshShape::FacesAreFlat(const Mesh& m) {
    const auto& n = m.normals();
    if (n.size() < m.vertices().size()) return n.empty();
    for (int32_t s = 0; s < m.subMeshCount(); ++s) {
        const auto& tris = m.GetTriangles(s);
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            const Vector3& a = n[static_cast<size_t>(tris[i])];
            if (a != n[static_cast<size_t>(tris[i + 1])] || a != n[static_cast<size_t>(tris[i + 2])]) return false;
        }
    }
    return true;
}

bool MeshShape::IsOwnBoundsBox(const Mesh& m) {
    const auto& v = m.vertices();
    const auto& n = m.normals();
    if (n.size() < v.size()) return false;
    int32_t subMesh = -1;
    for (int32_t s = 0; s < m.subMeshCount(); ++s) {
        if (m.GetTriangles(s).empty()) continue;
        if (subMesh >= 0) return false;
        subMesh = s;
    }
    if (subMesh < 0) return false;
    const Bounds& b = m.bounds();
    const Vector3 size = b.size();
    const float tolerance = 1e-5f * std::max({size.x, size.y, size.z, 1e-6f});
    if (!(std::min({size.x, size.y, size.z}) > tolerance)) return false;
    auto at = [&](float x, float lo, float hi) {
        return std::abs(x - lo) <= tolerance || std::abs(x - hi) <= tolerance;
    };
    for (const Vector3& p : v) {
        if (!at(p.x, b.min.x, b.max.x) || !at(p.y, b.min.y, b.max.y) || !at(p.z, b.min.z, b.max.z)) return false;
    }
    double area[6] = {};
    const auto& tris = m.GetTriangles(subMesh);
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const Vector3& normal = n[static_cast<size_t>(tris[t])];
        int axis = -1;
        for (int a = 0; a < 3; ++a) {
            if (std::abs(std::abs(normal[a]) - 1) < 1e-5f) axis = a;
        }
        if (axis < 0) return false;
        const bool positive = normal[axis] > 0;
        const float plane = positive ? b.max[axis] : b.min[axis];
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(v[static_cast<size_t>(tris[t + c])][axis] - plane) > tolerance) return false;
        }
        const Vector3 &p0 = v[static_cast<size_t>(tris[t])], &p1 = v[static_cast<size_t>(tris[t + 1])],
                      &p2 = v[static_cast<size_t>(tris[t + 2])];
        area[axis * 2 + (positive ? 1 : 0)] += 0.5 * glm::length(glm::cross(p1 - p0, p2 - p0));
    }
    for (int f = 0; f < 6; ++f) {
        const int a = f / 2;
        const double face = static_cast<double>(size[(a + 1) % 3]) * size[(a + 2) % 3];
        if (std::abs(area[f] - face) > 1e-4 * face) return false;
    }
    return true;
}

} // namespace Engine
