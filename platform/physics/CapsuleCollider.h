// A capsule collider: `height` end to end (caps included) along local axis
// `direction` (0 = X, 1 = Y, 2 = Z) around `center`. Depends on Collider.
#pragma once

#include <cstdint>

#include "platform/physics/Collider.h"

namespace Engine {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int32_t direction = 1;

    void Reflect(Fields& f) override;
    ShapeKey shapeKey() const override;

    // The axis index clamped into 0..2.
    int32_t axis() const { return direction < 0 || direction > 2 ? 1 : direction; }

protected:
    Bounds LocalBox() const override;
};

} // namespace Engine
