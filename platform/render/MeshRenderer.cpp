/*
 * Looks up the filter on each call; without one, DrawnMesh returns null.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/MeshFilter.h"

namespace Engine {

const Mesh* MeshRenderer::DrawnMesh() {
    auto filter = GetComponent<MeshFilter>();
    return filter ? filter->mesh.Get() : nullptr;
}

} // namespace Engine
