#include "game/stations/ShapeShifter.h"

#include <algorithm>

#include "game/flow/GameManager.h"
#include "game/line/Wood.h"
#include "game/line/WoodManager.h"
#include "platform/core/World.h"
#include "platform/reflect/Fields.h"
#include "platform/reflect/RequiredAttribute.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/Haptics.h"
#include "platform/tween/Tweens.h"

using namespace Engine;

void ShapeShifter::Reflect(Fields& f) {
    f("minSizeCount", minSizeCount);
    f("timber", timber, RequiredAttribute());
}

void ShapeShifter::OnTriggerBegin(Ref<Collider> other) {
    Ref<Wood> wood = other->GetComponent<Wood>();
    if (!wood) return;
    // A piece the saw still holds passes untouched and is released.
    if (wood->dontMove) {
        wood->dontMove = false;
        return;
    }
    Haptics::LightTap();
    const Vector3 size = wood->GetComponent<MeshFilter>()->mesh->bounds().size();
    Transform& holder = *Ref<Transform>(wood->transform().parent());
    GameManager& gm = GameManager::Instance();
    if ((size.x + size.z) * 0.5f > minSizeCount) {
        SceneObject& shaped = world().Instantiate(*timber);
        shaped.transform().SetParent(&holder, true);
        shaped.transform().SetLocalPosition({0, 0, 0});
        wood->GetComponent<MeshRenderer>()->SetEnabled(false);
        gm.woodManager->ChangeListElement(wood, shaped.GetComponent<Wood>());
        Tweens::Of(world()).MoveY(holder, -0.4f, 0.1f);
        return;
    }
    auto& timbers = gm.woodManager->timbers;
    for (Ref<Wood>& w : holder.sceneObject().GetComponentsInSubtree<Wood>()) {
        gm.woods.erase(std::remove(gm.woods.begin(), gm.woods.end(), w), gm.woods.end());
        timbers.erase(std::remove(timbers.begin(), timbers.end(), w), timbers.end());
        world().Destroy(w->sceneObject());
    }
}
