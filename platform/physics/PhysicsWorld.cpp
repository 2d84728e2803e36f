#include "platform/physics/PhysicsWorld.h"

#include <LinearMath/btQuickprof.h>

#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/BulletEntries.h"
#include "platform/physics/detail/Queries.h"
#include "platform/physics/detail/TriggerPairs.h"

namespace Engine {

// The three rooms of the simulation, and what passes between them.
struct PhysicsWorld::Impl {
    explicit Impl(const World& world) : bullet(world.clock()), queries(bullet, world) {}

    detail::BulletEntries bullet;
    detail::TriggerPairs triggers;
    detail::Queries queries;

    void Changed(SceneObject& object, bool rebuild) {
        auto it = bullet.byObject.find(object.InstanceId());
        // Only the colliders of this object's entry can have left; without one, check every pair.
        if (it == bullet.byObject.end()) {
            triggers.DropIneligible();
        } else {
            detail::BulletEntries::Entry& e = *it->second;
            if (!triggers.Empty()) {
                for (const auto& s : e.slots) {
                    if (!detail::TriggerPairs::Eligible(s.ref)) triggers.Left(s.id);
                }
            }
            bullet.RemoveEntry(e);
        }
        if (rebuild) bullet.QueueBuild(object);
    }

    void DispatchTriggers() {
        std::vector<detail::TriggerPairs::Pair> now;
        bullet.CollectPairs(now);
        CProfileSample zone(CallbackZone);
        triggers.Dispatch(now);
    }
};

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld& PhysicsWorld::Of(World& world) { return world.OwnedSystem<PhysicsWorld>(world); }

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(world)), world_(world) {
    world.AddSystem(*this);
}

// Runs before impl_ is destroyed, so the world no longer lists this system while the entries are
// taken down.
PhysicsWorld::~PhysicsWorld() { world_.RemoveSystem(*this); }

void PhysicsWorld::Run(FrameStage stage) {
    if (stage == FrameStage::PhysicsStep) Step(float(world_.clock().fixedDeltaTime));
}

void PhysicsWorld::ObjectRemoved(Object& object) {
    using Part = detail::BulletEntries::Part;
    const Part part = impl_->bullet.PartOf(object);
    if (part == Part::SceneObject) {
        impl_->Changed(static_cast<SceneObject&>(object), false);
    } else if (part != Part::Other) {
        try {
            impl_->Changed(static_cast<Component&>(object).sceneObject(), true);
        } catch (const MissingReference&) {
        }
    }
}

void PhysicsWorld::ObjectChanged(SceneObject& object) { impl_->Changed(object, true); }

void PhysicsWorld::VelocityChanged(Rigidbody& body) { impl_->bullet.QueueVelocityChange(body); }

void PhysicsWorld::SyncTransforms() { impl_->bullet.Sync(false); }

PhysicsWorld::HeldFields::HeldFields(PhysicsWorld& physics) : physics_(physics) {
    if (physics_.impl_->bullet.fieldHolds++ == 0) physics_.impl_->bullet.fieldsCheckedInHold = false;
}

PhysicsWorld::HeldFields::~HeldFields() { --physics_.impl_->bullet.fieldHolds; }

void PhysicsWorld::Step(float deltaTime) {
    if (!(deltaTime > 0)) return;
    CProfileSample zone(StepZone);
    impl_->bullet.Sync(true);
    {
        CProfileSample bullet(BulletZone);
        impl_->bullet.world.stepSimulation(deltaTime, 0);
    }
    impl_->bullet.WriteBack();
    impl_->DispatchTriggers();
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask) {
    auto hits = impl_->queries.Ray(origin, direction, maxDistance, layerMask, true);
    if (hits.empty()) return false;
    hit = std::move(hits.front());
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 uint32_t layerMask) {
    return impl_->queries.Ray(origin, direction, maxDistance, layerMask, false);
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                                    float maxDistance, uint32_t layerMask) {
    return impl_->queries.Sweep(origin, radius, direction, maxDistance, layerMask);
}

Vector3 PhysicsWorld::gravity() const { return detail::FromBt(impl_->bullet.world.getGravity()); }

void PhysicsWorld::SetGravity(const Vector3& g) {
    impl_->bullet.world.setGravity(detail::ToBt(g));
    // Bodies that opted out keep none.
    for (auto& e : impl_->bullet.entries) {
        if (e->body && e->rigidbodyRef && !e->rigidbody->useGravity) e->body->setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::IgnoreLayerCollision(int32_t a, int32_t b, bool ignore) {
    impl_->bullet.SetLayersMeet(a, b, !ignore);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int32_t a, int32_t b) const {
    detail::BulletEntries::CheckLayer(a);
    detail::BulletEntries::CheckLayer(b);
    return !(impl_->bullet.meets[size_t(a)] >> uint32_t(b) & 1u);
}

void PhysicsWorld::ResetLayerCollisions() {
    for (int32_t a = 0; a < 32; ++a) {
        for (int32_t b = a; b < 32; ++b)
            impl_->bullet.SetLayersMeet(a, b, true);
    }
}

size_t PhysicsWorld::EntryCount() const { return impl_->bullet.entries.size(); }
size_t PhysicsWorld::SharedShapeCount() const { return impl_->bullet.shapes.size(); }
size_t PhysicsWorld::OverlapCount() const { return impl_->triggers.Count(); }

} // namespace Engine
