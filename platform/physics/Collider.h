// Base of the collider components: the trigger flag, a local centre and the
// world-space bounds; PhysicsWorld builds the Bullet shapes from them and hears
// from its source when one comes, goes or changes. Depends on platform/core
// (Component, Transform), Bounds and PhysicsWorld.
#pragma once

#include <array>

#include "platform/core/Bounds.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace Engine {

class Rigidbody;

class Collider : public Component {
public:
    // Every value that decides the built shape; a change of any one rebuilds it.
    using ShapeKey = std::array<float, 8>;

    bool isTrigger = false;
    Vector3 center{0, 0, 0};

    // World-space box around the collider as its transform places it now.
    Bounds bounds() const;
    // The rigid body this collider moves with, if its object has one.
    Ref<Rigidbody> attachedRigidbody() const;

    void Reflect(Fields& f) override;
    void OnActivate() override;
    void OnDeactivate() override;

    virtual ShapeKey shapeKey() const = 0;

protected:
    // The box the shape fills in the object's unscaled local space.
    virtual Bounds LocalBox() const = 0;
};

} // namespace Engine
