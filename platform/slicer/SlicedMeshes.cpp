/*
 * Holds one mesh per filter id; the reference Keep returns lasts at most until the next Keep for
 * that id.
 */
#include "platform/slicer/SlicedMeshes.h"

namespace Engine {

Mesh& SlicedMeshes::Keep(uint64_t filterId, std::unique_ptr<Mesh> mesh) {
    Mesh& kept = *mesh;
    meshes_[filterId] = std::move(mesh);
    return kept;
}

} // namespace Engine
