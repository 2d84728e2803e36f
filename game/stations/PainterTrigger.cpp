#include "game/stations/PainterTrigger.h"

#include "game/flow/GameManager.h"
#include "game/stations/detail/ChipThrow.h"
#include "platform/core/Random.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/reflect/Fields.h"
#include "platform/reflect/RequiredAttribute.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/services/Haptics.h"

using namespace Engine;

void PainterTrigger::Reflect(Fields& f) {
    f("paintColor", paintColor, RequiredAttribute());
    f("paintMaterial", paintMaterial, RequiredAttribute());
}

void PainterTrigger::OnFirstFrame() {
    painters_ = sceneObject().GetComponentsInSubtree<Painter>();
    for (Ref<Painter>& p : painters_)
        p->colorMaterial = paintColor;
    const Color color = paintColor->color();
    for (Ref<ParticleSystem>& s : sceneObject().GetComponentsInSubtree<ParticleSystem>())
        s->startColor = color;
}

void PainterTrigger::OnTriggerStay(Ref<Collider> other) {
    if (!other->CompareTag("Player")) return;
    // A piece hidden by the carver or the shaper stops meeting triggers altogether.
    if (!other->GetComponent<MeshRenderer>()->enabled()) {
        other->SetEnabled(false);
        return;
    }
    PaintMaterial(other->transform());
    // Painting changes no collider between the nozzles' rays.
    const PhysicsWorld::HeldFields held(PhysicsWorld::Of(world()));
    for (Ref<Painter>& p : painters_)
        p->PaintRoutine();
}

void PainterTrigger::PaintMaterial(Transform& other) {
    const float strength = GameManager::Instance().sawDustStrength;
    const Vector3 at = other.position();
    for (int32_t i = 0; i < ChipsPerStep; ++i) {
        const Vector2 c = Random::InsideUnitCircle();
        // Dividing a point of the unit circle by 3 starts each chip within a third of a unit of
        // the piece, at the piece's own height.
        StationChips::Throw(*paintMaterial, {at.x + c.x / 3.0f, at.y, at.z + c.y / 3.0f}, strength);
    }
    Haptics::LightTap();
}
