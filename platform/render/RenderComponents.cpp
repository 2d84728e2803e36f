/*
 * Registers eight component types with the reflection library, one macro line each. A component
 * without a line here, such as RenderAssets, is not registered by this function; adding one takes
 * its header and a line.
 */
#include "platform/render/RenderComponents.h"

#include "platform/reflect/ComponentRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextureOwner.h"

namespace Engine {

void RegisterRenderComponents() {
    WOODLINE_COMPONENT(Camera);
    WOODLINE_COMPONENT(Light);
    WOODLINE_COMPONENT(MeshFilter);
    WOODLINE_COMPONENT(MeshRenderer);
    WOODLINE_COMPONENT(ParticleSystem);
    WOODLINE_COMPONENT(SkinnedMeshRenderer);
    WOODLINE_COMPONENT(SpriteRenderer);
    WOODLINE_COMPONENT(TextureOwner);
}

} // namespace Engine
