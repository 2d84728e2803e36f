// Triangle mesh data: vertices, normals, uv, triangles per sub-mesh, local
// bounds and blend shapes baked on the CPU; the GPU copy belongs to a backend.
// Front faces wind clockwise seen from their front (left-handed world). The arrays can be shared
// read-only with another thread until the next edit. Depends on Bounds.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Bounds.h"
#include "platform/core/Object.h"
#include "platform/render/BlendShape.h"
#include "platform/render/detail/GpuResource.h"

namespace Engine {

class Mesh : public Object {
public:
    // The arrays a mesh is made of.
    struct Geometry {
        std::vector<Vector3> vertices;
        std::vector<Vector3> normals;
        std::vector<Vector2> uv;
        std::vector<std::vector<int32_t>> subMeshes{1};
    };

    explicit Mesh(std::string name = "Mesh") : Object(std::move(name)) {}

    const std::vector<Vector3>& vertices() const { return geometry_->vertices; }
    const std::vector<Vector3>& normals() const { return geometry_->normals; }
    const std::vector<Vector2>& uv() const { return geometry_->uv; }
    int32_t vertexCount() const { return static_cast<int32_t>(geometry_->vertices.size()); }
    void SetVertices(std::vector<Vector3> vertices);
    void SetNormals(std::vector<Vector3> normals);
    void SetUV(std::vector<Vector2> uv);

    int32_t subMeshCount() const { return static_cast<int32_t>(geometry_->subMeshes.size()); }
    void SetSubMeshCount(int32_t count);
    // Indices into the vertices, three per triangle; throws std::out_of_range for a bad index.
    void SetTriangles(std::vector<int32_t> triangles, int32_t subMesh = 0);
    const std::vector<int32_t>& GetTriangles(int32_t subMesh) const;
    // Replaces all geometry at once (one version bump, bounds recalculated, blend shapes dropped since
    // their deltas no longer match); normals and uv must be empty or match the vertices. Throws
    // std::out_of_range / std::invalid_argument like SetTriangles, leaving the mesh unchanged.
    void SetGeometry(std::vector<Vector3> vertices, std::vector<Vector3> normals, std::vector<Vector2> uv,
                     std::vector<std::vector<int32_t>> subMeshes);
    // Every sub-mesh's triangles, in sub-mesh order.
    std::vector<int32_t> triangles() const;

    const Bounds& bounds() const { return bounds_; }
    void RecalculateBounds();
    // Area-weighted face normals averaged per vertex.
    void RecalculateNormals();
    void Clear();

    int32_t blendShapeCount() const { return static_cast<int32_t>(blendShapes_.size()); }
    // Deltas must match the vertex count; throws std::invalid_argument otherwise.
    void AddBlendShape(BlendShape shape);
    const BlendShape& GetBlendShape(int32_t index) const { return blendShapes_.at(index); }
    int32_t GetBlendShapeIndex(const std::string& name) const; // -1 when absent
    // This mesh with each shape applied at its weight (0..100); a missing weight counts as 0.
    void BakeBlendShapes(std::span<const float> weights, Mesh& out) const;

    std::unique_ptr<Mesh> Clone() const;

    // The arrays as they are now, for reading on any thread: shared until this mesh's next edit,
    // which copies them for itself first. Main thread.
    std::shared_ptr<const Geometry> ShareGeometry() const { return geometry_; }

    // Changes with every edit, so a backend knows when its copy is stale.
    uint64_t version() const { return version_; }
    std::unique_ptr<GpuResource>& gpu() const { return gpu_; }

private:
    // The arrays to edit: unshared first, by a copy, or by new empty arrays when `keep` is false.
    Geometry& Writable(bool keep = true);

    std::shared_ptr<Geometry> geometry_ = std::make_shared<Geometry>(); // shared only with ShareGeometry's readers
    std::vector<BlendShape> blendShapes_;
    Bounds bounds_;
    uint64_t version_ = 1;
    mutable std::unique_ptr<GpuResource> gpu_;
};

} // namespace Engine
