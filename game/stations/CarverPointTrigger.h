// The carving station's measuring trigger: a visible carved piece entering it writes its mesh height
// and height centre into the `scale` of every paintable piece in its holder, for the table's score.
// Depends on game/line (Wood) and platform physics and render (mesh bounds).
#pragma once

#include "platform/core/Component.h"
#include "platform/physics/Collider.h"

class CarverPointTrigger : public Engine::Component {
public:
    void OnTriggerBegin(Engine::Ref<Engine::Collider> other) override;
};
