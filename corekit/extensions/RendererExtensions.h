// Materials and blend shapes: a material's main colour under whichever of "_BaseColor" and
// "_Color" its shader has, one material of a renderer replaced, and blend-shape weights of a
// skinned mesh read and written by index or by name, with range checks. Depends on platform/render.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/Ref.h"
#include "platform/reflect/Color.h"
#include "platform/render/Material.h"
#include "platform/render/Renderable.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace CoreKit {

class RendererExtensions {
public:
    RendererExtensions() = delete;

    // "_BaseColor" when the material has it, else "_Color" without asking.
    static void SetColor(Engine::Material& material, const Engine::Color& color);
    // Only when the material has the property; otherwise nothing.
    static void SetColor(Engine::Material& material, std::string_view shaderProp, const Engine::Color& color);
    static void SetColor(Engine::Material& material, int32_t shaderProp, const Engine::Color& color);

    // Puts `material` at `materialIndex` of a copy of the renderer's own material instances and
    // assigns the list back. An index outside the list, negative included, changes nothing in it
    // and logs the error "Renderer doesn't have a material at {index}".
    static void ChangeMaterial(Engine::Renderable& renderer, Engine::Ref<Engine::Material> material,
                               int32_t materialIndex = 0);

    // The first blend shape of the shared mesh whose name matches exactly (case counts), or -1;
    // a renderer without a mesh has none.
    static void GetBlendShapeIndex(const Engine::SkinnedMeshRenderer& skinnedMeshRenderer,
                                   std::string_view blendShapeName, int32_t& blendShapeIndex);

    // The setters and getters do nothing and read 0 for a missing or destroyed renderer and for
    // an index or name the mesh lacks. By index the weight is held to 0..100; by name it is not.
    static void SetBlendShapeWeight(const Engine::Ref<Engine::SkinnedMeshRenderer>& skinnedMeshRenderer,
                                    int32_t blendShapeIndex, float blendShapeWeight);
    static void SetBlendShapeWeight(const Engine::Ref<Engine::SkinnedMeshRenderer>& skinnedMeshRenderer,
                                    std::string_view blendShapeName, float blendShapeWeight);
    static float GetBlendShapeWeight(const Engine::Ref<Engine::SkinnedMeshRenderer>& skinnedMeshRenderer,
                                     int32_t blendShapeIndex);
    static float GetBlendShapeWeight(const Engine::Ref<Engine::SkinnedMeshRenderer>& skinnedMeshRenderer,
                                     std::string_view blendShapeName);

private:
    static const int32_t ColorProperty;     // "_Color"
    static const int32_t BaseColorProperty; // "_BaseColor"
};

} // namespace CoreKit
