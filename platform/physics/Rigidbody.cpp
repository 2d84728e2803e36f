#include "platform/physics/Rigidbody.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>

#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/reflect/Fields.h"

namespace Engine {

namespace {
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
} // namespace

Vector3 Rigidbody::velocity() const { return body_ ? FromBt(body_->getLinearVelocity()) : velocity_; }

void Rigidbody::SetVelocity(const Vector3& v) {
    velocity_ = v;
    if (body_) {
        body_->setLinearVelocity(ToBt(v));
        // Bullet does not move a sleeping body, so a new velocity must also wake it.
        body_->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const { return body_ ? FromBt(body_->getAngularVelocity()) : angularVelocity_; }

void Rigidbody::SetAngularVelocity(const Vector3& v) {
    angularVelocity_ = v;
    if (body_) {
        body_->setAngularVelocity(ToBt(v));
        body_->activate(true);
    }
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    const float m = std::max(mass, 1e-7f);
    const float dt = Time::fixedDeltaTime();
    switch (mode) {
    case ForceMode::Force:
        pendingVelocityChange_ += force * dt / m;
        break;
    case ForceMode::Impulse:
        pendingVelocityChange_ += force / m;
        break;
    case ForceMode::Acceleration:
        pendingVelocityChange_ += force * dt;
        break;
    case ForceMode::VelocityChange:
        pendingVelocityChange_ += force;
        break;
    }
    // Without a body yet, the simulation finds the change when it builds one.
    if (body_ && !velocityQueued_) {
        if (auto* physics = world().Get<PhysicsWorld>()) physics->VelocityChanged(*this);
    }
}

// Bodiless and kinematic objects report false, whatever their activation state.
bool Rigidbody::IsSleeping() const { return body_ && !isKinematic && !body_->isActive(); }

void Rigidbody::WakeUp() {
    if (body_) body_->activate(true);
}

void Rigidbody::Reflect(Fields& f) {
    f("mass", mass);
    f("isKinematic", isKinematic);
    f("useGravity", useGravity);
    f("drag", drag);
    f("angularDrag", angularDrag);
}

void Rigidbody::OnActivate() { PhysicsWorld::Of(world()).ObjectChanged(sceneObject()); }

void Rigidbody::OnDeactivate() {
    if (auto* physics = world().Get<PhysicsWorld>()) physics->ObjectChanged(sceneObject());
}

} // namespace Engine
