// Draws its own mesh deformed by blend shape weights (0..100), baked on the
// CPU when a weight or the mesh changes. Depends on Renderable and Mesh.
#pragma once

#include <memory>
#include <vector>

#include "platform/render/Renderable.h"

namespace Engine {

class SkinnedMeshRenderer : public Renderable {
public:
    Ref<Mesh> sharedMesh;
    std::vector<float> blendShapeWeights;

    void Reflect(Fields& f) override;
    void SetBlendShapeWeight(int32_t index, float weight);
    float GetBlendShapeWeight(int32_t index) const;
    // The deformed mesh, or null without a mesh.
    const Mesh* BakedMesh();
    const Mesh* DrawnMesh() override { return BakedMesh(); }

private:
    std::unique_ptr<Mesh> baked_;
    std::vector<float> bakedWeights_;
    const Mesh* bakedFrom_ = nullptr;
    uint64_t bakedVersion_ = 0;
};

} // namespace Engine
