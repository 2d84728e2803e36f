// The carving station: throws carving chips in bursts while a workpiece passes its trigger, and on
// exit hides the plain piece and puts an instance of its figure into the piece's holder.
// Depends on game/line (Wood), game/flow (GameManager), platform physics, render and services.
#pragma once

#include "platform/core/Component.h"
#include "platform/physics/Collider.h"

class Carver : public Engine::Component {
public:
    Engine::Ref<Engine::SceneObject> figure;       // template of the carved figure that replaces a leaving piece
    Engine::Ref<Engine::Transform> carverPosition; // where the chips start

    void Reflect(Engine::Fields& f) override;
    void OnTriggerBegin(Engine::Ref<Engine::Collider> other) override;
    void OnTriggerEnd(Engine::Ref<Engine::Collider> other) override;

    static constexpr int32_t ChipsPerBurst = 20;

private:
    Engine::Routine SawDustThrowRoutine();
};
