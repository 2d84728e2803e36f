// A box collider: `size` along the object's local axes around `center`,
// scaled by the object's world scale. Depends on Collider.
#pragma once

#include "platform/physics/Collider.h"

namespace Engine {

class BoxCollider : public Collider {
public:
    Vector3 size{1, 1, 1};

    void Reflect(Fields& f) override;
    ShapeKey shapeKey() const override;

protected:
    Bounds LocalBox() const override { return {center - glm::abs(size) * 0.5f, center + glm::abs(size) * 0.5f}; }
};

} // namespace Engine
