// A sphere collider around `center`; a non-uniform world scale uses its
// largest axis for the radius. Depends on Collider.
#pragma once

#include "platform/physics/Collider.h"

namespace Engine {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    void Reflect(Fields& f) override;
    ShapeKey shapeKey() const override;

protected:
    Bounds LocalBox() const override;
};

} // namespace Engine
