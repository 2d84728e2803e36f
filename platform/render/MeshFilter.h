// Holds the mesh a MeshRenderer on the same object draws.
// Depends on platform/core and Mesh.
#pragma once

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

namespace Engine {

class MeshFilter : public Component {
public:
    Ref<Mesh> mesh;
    void Reflect(Fields& f) override;
};

} // namespace Engine
