// A simulated body on its object, shaped by the object's colliders: mass,
// kinematic flag, gravity, drag, velocity and forces. PhysicsWorld owns the
// Bullet body; this component keeps the values while it has none. Depends on
// platform/core, ForceMode, PhysicsWorld and, in its source, Bullet's rigid body.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/ForceMode.h"

class btRigidBody;

namespace Engine {

namespace detail {
struct BulletEntries;
}

class Rigidbody : public Component {
public:
    float mass = 1;
    bool isKinematic = false;
    bool useGravity = true;
    float drag = 0;
    float angularDrag = 0.05f;

    Vector3 velocity() const;
    void SetVelocity(const Vector3& velocity);
    Vector3 angularVelocity() const; // radians per second
    void SetAngularVelocity(const Vector3& velocity);
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void WakeUp();

    void Reflect(Fields& f) override;
    void OnActivate() override;
    void OnDeactivate() override;

private:
    friend class PhysicsWorld;
    friend struct detail::BulletEntries;

    btRigidBody* body_ = nullptr;
    Vector3 velocity_{0, 0, 0};
    Vector3 angularVelocity_{0, 0, 0};
    Vector3 pendingVelocityChange_{0, 0, 0};
    bool velocityQueued_ = false; // the simulation has it on its list for the next step
};

} // namespace Engine
