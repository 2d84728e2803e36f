// The saw: while a workpiece passes its trigger it slows the column, freezes the drag and throws
// sawdust chips; a leaving piece slides aside on a pivot of its own, turns onto its side and goes back
// to the conveyor's re-collection. Depends on game/line (Wood, WoodManager), game/flow (GameManager),
// platform tween, physics and services (Haptics).
#pragma once

#include "platform/core/Component.h"
#include "platform/physics/Collider.h"

class Saw : public Engine::Component {
public:
    Engine::Ref<Engine::SceneObject> sawParticle; // the running effect, shown while cutting; chips start at it

    void Reflect(Engine::Fields& f) override;
    void OnFirstFrame() override;
    void OnTriggerBegin(Engine::Ref<Engine::Collider> other) override;
    void OnTriggerEnd(Engine::Ref<Engine::Collider> other) override;

private:
    Engine::Routine SawDustThrowRoutine();
};
