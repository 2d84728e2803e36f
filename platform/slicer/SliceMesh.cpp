/*
 * Converts between a render mesh's arrays and the slicer's own, filling in normals and uv so that
 * both match the vertex count.
 */
#include "platform/slicer/SliceMesh.h"

#include "platform/render/Mesh.h"

namespace Engine {

size_t SliceMesh::TriangleCount() const {
    size_t n = 0;
    for (const auto& s : subMeshes)
        n += s.size() / 3;
    return n;
}

SliceMesh SliceMesh::From(const Mesh& mesh) { return From(*mesh.ShareGeometry()); }

SliceMesh SliceMesh::From(const Mesh::Geometry& mesh) {
    SliceMesh out;
    out.vertices = mesh.vertices;
    const size_t n = out.vertices.size();
    out.subMeshes = mesh.subMeshes;
    // Normals of any other count are treated as missing.
    if (mesh.normals.size() == n) {
        out.normals = mesh.normals;
    } else {
        // Area-weighted face normals, as Mesh::RecalculateNormals would give.
        out.normals.assign(n, Vector3(0));
        for (const auto& s : out.subMeshes) {
            for (size_t i = 0; i + 2 < s.size(); i += 3) {
                const Vector3 &a = out.vertices[s[i]], &b = out.vertices[s[i + 1]], &c = out.vertices[s[i + 2]];
                // The cross product is twice the triangle's area long, so summing it unnormalised
                // gives larger faces more weight.
                const Vector3 face = glm::cross(b - a, c - a);
                for (size_t k = 0; k < 3; ++k)
                    out.normals[s[i + k]] += face;
            }
        }
        for (auto& v : out.normals) {
            const float len = glm::length(v);
            // A vertex used by no face, or only by faces without area, has no direction to
            // normalise and gets straight up.
            v = len > 1e-12f ? v / len : Vector3(0, 1, 0);
        }
    }
    if (mesh.uv.size() == n)
        out.uv = mesh.uv;
    else
        out.uv.assign(n, Vector2(0));
    return out;
}

void SliceMesh::ApplyTo(Mesh& mesh) const { mesh.SetGeometry(vertices, normals, uv, subMeshes); }

void SliceMesh::MoveTo(Mesh& mesh) {
    mesh.SetGeometry(std::move(vertices), std::move(normals), std::move(uv), std::move(subMeshes));
    // A moved-from vector is not guaranteed to be empty, so each is cleared explicitly.
    vertices.clear();
    normals.clear();
    uv.clear();
    subMeshes.clear();
}

} // namespace Engine
