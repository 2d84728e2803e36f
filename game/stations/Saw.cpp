#include "game/stations/Saw.h"

#include <algorithm>

#include "corekit/extensions/ListExtensions.h"
#include "game/flow/GameManager.h"
#include "game/line/Wood.h"
#include "game/line/WoodManager.h"
#include "game/stations/detail/ChipThrow.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/reflect/Fields.h"
#include "platform/reflect/RequiredAttribute.h"
#include "platform/render/MeshFilter.h"
#include "platform/services/Haptics.h"
#include "platform/tween/Tweens.h"

using namespace Engine;

void Saw::Reflect(Fields& f) { f("sawParticle", sawParticle, RequiredAttribute()); }

void Saw::OnFirstFrame() { sawParticle->SetActive(false); }

void Saw::OnTriggerBegin(Ref<Collider> other) {
    Ref<Wood> wood = other->GetComponent<Wood>();
    if (!wood) return;
    wood->dontMove = true;
    sawParticle->SetActive(true);
    StartRoutine("SawDustThrowRoutine", SawDustThrowRoutine());
    WoodManager& line = *GameManager::Instance().woodManager;
    line.speed.y = line.slowMotion;
}

Routine Saw::SawDustThrowRoutine() {
    for (;;) {
        GameManager& gm = GameManager::Instance();
        Ref<Rigidbody> chip = CoreKit::ListExtensions::GetRandom(gm.sawDust);
        StationChips::Throw(*chip, sawParticle->transform().position(), gm.sawDustStrength);
        Haptics::LightTap();
        co_await WaitForSeconds{Random::Range(gm.sawDustCreationRange.x, gm.sawDustCreationRange.y)};
    }
}

void Saw::OnTriggerEnd(Ref<Collider> other) {
    Ref<Wood> wood = other->GetComponent<Wood>();
    if (!wood) return;
    StopRoutine("SawDustThrowRoutine");
    sawParticle->SetActive(false);

    // The pivot becomes the piece's holder for good; the old holder stays where it is.
    Transform& pivot = world().CreateObject("pivot").transform();
    const float side = static_cast<float>(wood->negOrPos);
    // Mesh coordinates used as world coordinates, as the line's models are authored around the origin.
    const Bounds bounds = wood->GetComponent<MeshFilter>()->mesh->bounds();
    pivot.SetPosition({bounds.min.x * side, bounds.center().y, wood->transform().position().z});
    wood->transform().SetParent(&pivot, true);

    auto& timbers = GameManager::Instance().woodManager->timbers;
    timbers.erase(std::remove(timbers.begin(), timbers.end(), wood), timbers.end());

    Tweens& tweens = Tweens::Of(world());
    Ref<Transform> pivotRef(pivot);
    tweens.MoveX(pivot, pivot.position().x + 0.5f * side, wood->timer).OnComplete([wood, pivotRef, side] {
        WoodManager& line = *GameManager::Instance().woodManager;
        line.speed.y = line.firstSpeed;
        wood->dontMove = false;
        Tweens& t = Tweens::Of(pivotRef->world());
        t.Rotate(*pivotRef, Vector3(0, 0, -90.0f * side), 0, RotateMode::Fast);
        wood->transform().SetLocalPosition({0, 0, 0});
        // A zero-duration turn lands on the facility's next update; AddList stops the piece's tweens
        // before that, so the piece keeps the rotation it had on the pivot and turns with the pivot.
        t.LocalRotate(wood->transform(), Vector3(0, 90, 90), 0, RotateMode::Fast);
        line.AddList();
    });
}
