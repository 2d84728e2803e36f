#include "game/stations/RotationDoor.h"

#include "game/flow/GameManager.h"
#include "game/line/Wood.h"
#include "game/line/WoodManager.h"
#include "platform/core/World.h"
#include "platform/tween/Tweens.h"

using namespace Engine;

void RotationDoor::OnTriggerBegin(Ref<Collider> other) {
    Ref<Wood> wood = other->GetComponent<Wood>();
    if (!wood) return;
    Transform& holder = *Ref<Transform>(wood->transform().parent());
    const float side = static_cast<float>(wood->negOrPos);
    Tweens::Of(world()).Rotate(holder, Vector3(0, 90, -90.0f * side), TurnSeconds, RotateMode::Fast);
    wood->transform().SetLocalEulerAngles({0, -90, 90});
    WoodManager& line = *GameManager::Instance().woodManager;
    if (!line.timbers.empty() && line.timbers.front() == wood) line.woodDistance = HeadSpacing;
}
