// Owns the meshes a cut made for one scene object's filters, so they go with the object, and frees
// a filter's previous cut mesh when a later cut replaces it. Depends on platform/core and Mesh.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

namespace Engine {

class SlicedMeshes final : public Component {
public:
    // Keeps `mesh` as the cut mesh of the filter with this instance id, freeing the one before it.
    Mesh& Keep(uint64_t filterId, std::unique_ptr<Mesh> mesh);
    size_t size() const { return meshes_.size(); }

private:
    // Not reflected: a copy of the object is given meshes of its own by the cut that makes it.
    std::unordered_map<uint64_t, std::unique_ptr<Mesh>> meshes_;
};

} // namespace Engine
