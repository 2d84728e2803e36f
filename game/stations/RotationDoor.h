// The rotation door: stands an entering workpiece up, turning its holder by the side of its knife
// cut and setting the piece's own local turn; the column's head passing it tightens the spacing.
// Depends on game/line (Wood, WoodManager), game/flow (GameManager) and platform/tween.
#pragma once

#include "platform/core/Component.h"
#include "platform/physics/Collider.h"

class RotationDoor : public Engine::Component {
public:
    void OnTriggerBegin(Engine::Ref<Engine::Collider> other) override;

    static constexpr float TurnSeconds = 0.5f;
    static constexpr float HeadSpacing = 0.75f; // the column's woodDistance once its head has passed
};
