// Draws the mesh of the MeshFilter on its object with its materials, one per
// sub-mesh. Depends on Renderable and MeshFilter.
#pragma once

#include "platform/render/Renderable.h"

namespace Engine {

class MeshRenderer : public Renderable {
public:
    const Mesh* DrawnMesh() override;
};

} // namespace Engine
