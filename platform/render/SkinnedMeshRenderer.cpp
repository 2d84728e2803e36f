#include "platform/render/SkinnedMeshRenderer.h"

#include "platform/reflect/Fields.h"
#include "platform/render/Mesh.h"

namespace Engine {

void SkinnedMeshRenderer::Reflect(Fields& f) {
    Renderable::Reflect(f);
    f("mesh", sharedMesh);
    f("blendShapeWeights", blendShapeWeights);
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int32_t index, float weight) {
    if (index < 0) return;
    if (blendShapeWeights.size() <= static_cast<size_t>(index))
        blendShapeWeights.resize(static_cast<size_t>(index) + 1, 0);
    blendShapeWeights[static_cast<size_t>(index)] = weight;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < blendShapeWeights.size()
               ? blendShapeWeights[static_cast<size_t>(index)]
               : 0;
}

const Mesh* SkinnedMeshRenderer::BakedMesh() {
    const Mesh* source = sharedMesh.Get();
    if (!source) return nullptr;
    if (source->blendShapeCount() == 0) return source;
    // The weights are compared by value because they are public and can change without the setter.
    // A rebake refills the same mesh object, so an earlier returned pointer sees the new shape.
    if (!baked_ || bakedFrom_ != source || bakedVersion_ != source->version() || bakedWeights_ != blendShapeWeights) {
        if (!baked_) baked_ = std::make_unique<Mesh>(source->name() + " (Baked)");
        source->BakeBlendShapes(blendShapeWeights, *baked_);
        bakedFrom_ = source;
        bakedVersion_ = source->version();
        bakedWeights_ = blendShapeWeights;
    }
    return baked_.get();
}

} // namespace Engine
