// Base of the mesh renderers: the shared materials, the object's own material
// instances made on first access, and the blob shadow flags.
// Depends on platform/core and Material.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/Bounds.h"
#include "platform/core/Component.h"
#include "platform/render/Material.h"

namespace Engine {

class Mesh;

class Renderable : public Component {
public:
    std::vector<Ref<Material>> sharedMaterials;
    bool castShadows = true;    // a soft blob on the renderer below
    bool receiveShadows = true; // blobs of renderers above land on its top

    void Reflect(Fields& f) override;
    void OnDestroyed() override;

    Ref<Material> sharedMaterial() const;
    void SetSharedMaterial(Ref<Material> m);
    // This renderer's own copy of its first material, made on first access; later calls return the same one.
    Material& material();
    // Own copies of every material.
    std::vector<Ref<Material>> materials();

    // The mesh drawn this frame, or null.
    virtual const Mesh* DrawnMesh() = 0;
    Bounds worldBounds();

private:
    Material& InstanceAt(size_t index);
    std::vector<std::unique_ptr<Material>> instances_;
};

} // namespace Engine
