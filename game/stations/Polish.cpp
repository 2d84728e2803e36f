/*
 * Gives a metallic value to the materials of everything under an entering piece's holder, not just
 * the piece itself. The list only grows, so each entry also rewrites the materials of earlier
 * pieces, and a piece that enters twice has its materials listed again.
 */
#include "game/stations/Polish.h"

#include "game/line/Wood.h"
#include "platform/reflect/Fields.h"
#include "platform/render/MeshRenderer.h"

using namespace Engine;

namespace {
const int32_t MetallicId = Shader::PropertyToID("_Metallic");
}

void Polish::Reflect(Fields& f) {
    f("metallic", metallic);
    f("materials", materials);
}

void Polish::OnTriggerBegin(Ref<Collider> other) {
    Ref<Wood> wood = other->GetComponent<Wood>();
    if (!wood) return;
    Transform& holder = *Ref<Transform>(wood->transform().parent());
    for (Ref<MeshRenderer>& renderer : holder.sceneObject().GetComponentsInSubtree<MeshRenderer>()) {
        for (Ref<Material>& m : renderer->materials())
            materials.push_back(m);
    }
    for (Ref<Material>& m : materials)
        m->SetFloat(MetallicId, metallic);
}
