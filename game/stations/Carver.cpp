#include "game/stations/Carver.h"

#include "corekit/extensions/ListExtensions.h"
#include "game/flow/GameManager.h"
#include "game/line/Wood.h"
#include "game/stations/detail/ChipThrow.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/reflect/Fields.h"
#include "platform/reflect/RequiredAttribute.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/Haptics.h"

using namespace Engine;

void Carver::Reflect(Fields& f) {
    f("figure", figure, RequiredAttribute());
    f("carverPosition", carverPosition, RequiredAttribute());
}

void Carver::OnTriggerBegin(Ref<Collider> other) {
    if (!other->GetComponent<Wood>()) return;
    StartRoutine("SawDustThrowRoutine", SawDustThrowRoutine());
}

Routine Carver::SawDustThrowRoutine() {
    for (;;) {
        GameManager& gm = GameManager::Instance();
        for (int32_t i = 0; i < ChipsPerBurst; ++i) {
            Ref<Rigidbody> chip = CoreKit::ListExtensions::GetRandom(gm.sawDust);
            StationChips::Throw(*chip, carverPosition->position(), gm.sawDustStrength);
        }
        Haptics::LightTap();
        // The pause is drawn anew after each burst, so the bursts come at uneven intervals.
        co_await WaitForSeconds{Random::Range(gm.sawDustCreationRange.x, gm.sawDustCreationRange.y)};
    }
}

void Carver::OnTriggerEnd(Ref<Collider> other) {
    Ref<Wood> wood = other->GetComponent<Wood>();
    if (!wood) return;
    wood->dontMove = false;
    wood->GetComponent<MeshRenderer>()->SetEnabled(false);
    wood->GetComponent<Collider>()->SetEnabled(false);
    Transform& holder = *Ref<Transform>(wood->transform().parent());
    SceneObject& carved = world().Instantiate(*figure);
    carved.transform().SetParent(&holder, true);
    carved.transform().SetLocalPosition({0, 0, 0});
    StopRoutine("SawDustThrowRoutine");
}
