/*
 * Sets colours and materials on renderers and reads or writes blend-shape weights. Shader property
 * names become integer ids, and blend-shape names become indices, before the material or mesh is
 * asked. The blend-shape functions share one range check against the shared mesh, so an unknown
 * name, which resolves to -1, is stopped by the same test as a bad index.
 */
#include "corekit/extensions/RendererExtensions.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/Mesh.h"
#include "platform/render/Shader.h"

namespace CoreKit {
using Engine::Color;
using Engine::Material;
using Engine::Ref;
using Engine::SkinnedMeshRenderer;

// Both ids are looked up once, during static initialisation, so the colour calls pass integers
// rather than strings.
const int32_t RendererExtensions::ColorProperty = Engine::Shader::PropertyToID("_Color");
const int32_t RendererExtensions::BaseColorProperty = Engine::Shader::PropertyToID("_BaseColor");

namespace {

int32_t BlendShapeCount(const SkinnedMeshRenderer& r) {
    const Engine::Mesh* mesh = r.sharedMesh.Get();
    return mesh ? mesh->blendShapeCount() : 0;
}

// With three blend shapes the indices 0 to 2 pass. Without a mesh the count is 0, so every index
// fails.
bool InRange(const SkinnedMeshRenderer& r, int32_t index) { return index >= 0 && index < BlendShapeCount(r); }

} // namespace

void RendererExtensions::SetColor(Material& material, const Color& color) {
    material.SetColor(material.HasProperty(BaseColorProperty) ? BaseColorProperty : ColorProperty, color);
}

void RendererExtensions::SetColor(Material& material, std::string_view shaderProp, const Color& color) {
    SetColor(material, Engine::Shader::PropertyToID(shaderProp), color);
}

void RendererExtensions::SetColor(Material& material, int32_t shaderProp, const Color& color) {
    if (material.HasProperty(shaderProp)) material.SetColor(shaderProp, color);
}

void RendererExtensions::ChangeMaterial(Engine::Renderable& renderer, Ref<Material> material, int32_t materialIndex) {
    std::vector<Ref<Material>> materials = renderer.materials();
    // The sign is tested first, so the cast to size_t only sees values from 0 up.
    if (materialIndex >= 0 && static_cast<size_t>(materialIndex) < materials.size())
        materials[static_cast<size_t>(materialIndex)] = std::move(material);
    else
        Engine::Log::Error("Renderer doesn't have a material at " + std::to_string(materialIndex));
    // The write-back runs on both paths; after a bad index it assigns the list with its entries as
    // they were read.
    renderer.sharedMaterials = std::move(materials);
}

void RendererExtensions::GetBlendShapeIndex(const SkinnedMeshRenderer& skinnedMeshRenderer,
                                            std::string_view blendShapeName, int32_t& blendShapeIndex) {
    const Engine::Mesh* mesh = skinnedMeshRenderer.sharedMesh.Get();
    // The out parameter is set on every path, which the by-name functions rely on because they
    // pass an uninitialised int.
    blendShapeIndex = mesh ? mesh->GetBlendShapeIndex(std::string(blendShapeName)) : -1;
}

void RendererExtensions::SetBlendShapeWeight(const Ref<SkinnedMeshRenderer>& skinnedMeshRenderer,
                                             int32_t blendShapeIndex, float blendShapeWeight) {
    if (!skinnedMeshRenderer || !InRange(*skinnedMeshRenderer, blendShapeIndex)) return;
    // A weight of 130 is stored as 100 and one of -5 as 0.
    skinnedMeshRenderer->SetBlendShapeWeight(blendShapeIndex, std::clamp(blendShapeWeight, 0.0f, 100.0f));
}

void RendererExtensions::SetBlendShapeWeight(const Ref<SkinnedMeshRenderer>& skinnedMeshRenderer,
                                             std::string_view blendShapeName, float blendShapeWeight) {
    if (!skinnedMeshRenderer) return;
    int32_t index;
    GetBlendShapeIndex(*skinnedMeshRenderer, blendShapeName, index);
    // This calls the renderer itself rather than the by-index overload, so a weight of 130 passes
    // through unclamped.
    if (InRange(*skinnedMeshRenderer, index)) skinnedMeshRenderer->SetBlendShapeWeight(index, blendShapeWeight);
}

float RendererExtensions::GetBlendShapeWeight(const Ref<SkinnedMeshRenderer>& skinnedMeshRenderer,
                                              int32_t blendShapeIndex) {
    if (!skinnedMeshRenderer || !InRange(*skinnedMeshRenderer, blendShapeIndex)) return 0;
    return skinnedMeshRenderer->GetBlendShapeWeight(blendShapeIndex);
}

float RendererExtensions::GetBlendShapeWeight(const Ref<SkinnedMeshRenderer>& skinnedMeshRenderer,
                                              std::string_view blendShapeName) {
    // The check has to precede the name lookup, which dereferences the renderer.
    if (!skinnedMeshRenderer) return 0;
    int32_t index;
    GetBlendShapeIndex(*skinnedMeshRenderer, blendShapeName, index);
    // A name that was not found arrives as -1, and the by-index overload turns that into 0.
    return GetBlendShapeWeight(skinnedMeshRenderer, index);
}

} // namespace CoreKit
