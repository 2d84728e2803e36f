// The simulation, per world (made on first use, reached as world.Get<PhysicsWorld>() or
// PhysicsWorld::Of(world)): owns the Bullet world and one entry per scene object with
// colliders, keeps them in step with the transforms that say they moved, runs one fixed step
// per PhysicsStep stage, dispatches trigger callbacks and answers queries.
// Depends on platform/core (System, World), Bullet (inside detail/ only) and the physics components.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/System.h"
#include "platform/physics/RaycastHit.h"

namespace Engine {

class World;
class SceneObject;
class Rigidbody;

class PhysicsWorld final : public System {
public:
    // world.Get<PhysicsWorld>(), made and owned by the World on first use.
    static PhysicsWorld& Of(World& world);

    // An explicitly owned simulation; it registers itself, so Of(world) returns it while it lives.
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void Run(FrameStage stage) override;
    void ObjectRemoved(Object& object) override;

    // Colliders or the rigid body of `object` came, went or changed state; rebuilt at the next sync.
    void ObjectChanged(SceneObject& object);
    // `body` has a velocity change waiting for the next step.
    void VelocityChanged(Rigidbody& body);
    // Transforms into the simulation: pending rebuilds, objects moved by code, changed shapes.
    void SyncTransforms();

    // While one lives, queries compare the colliders' and rigid bodies' plain fields (sizes, flags,
    // masses) at the first of them only; what moved, came or went still syncs at each. For a caller
    // that changes none of those fields between its queries: comparing them all costs a walk over
    // every collider. Steps compare them as ever. Holds nest.
    class HeldFields {
    public:
        explicit HeldFields(PhysicsWorld& physics);
        ~HeldFields();
        HeldFields(const HeldFields&) = delete;
        HeldFields& operator=(const HeldFields&) = delete;

    private:
        PhysicsWorld& physics_;
    };
    // One fixed step: sync, simulate, write dynamic bodies back, dispatch trigger callbacks.
    void Step(float deltaTime);
    // Step enters these as Bullet's own profile zones (free unless a profiler listens): the whole
    // step, and within it Bullet's stepSimulation call and the components' trigger callbacks, which
    // are the library's and the game's time, not ours.
    static constexpr const char* StepZone = "PhysicsWorld::Step";
    static constexpr const char* BulletZone = "PhysicsWorld::BulletStep";
    static constexpr const char* CallbackZone = "PhysicsWorld::TriggerCallbacks";

    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                 uint32_t layerMask);
    std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                       uint32_t layerMask);
    std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                          float maxDistance, uint32_t layerMask);

    Vector3 gravity() const;
    void SetGravity(const Vector3& gravity);
    // Whether objects on layers a and b (0..31, either order) stay apart: they get no contacts and
    // meet as no trigger pair. Every pair collides until told otherwise; a change reaches pairs that
    // already touch at the next sync (ignored ones separate and end their trigger overlap).
    // An object's layer counts as it was when its colliders were built (they came, changed or the
    // object activated). Throws std::out_of_range for another layer.
    void IgnoreLayerCollision(int32_t a, int32_t b, bool ignore);
    bool GetIgnoreLayerCollision(int32_t a, int32_t b) const;
    // Every layer pair collides again.
    void ResetLayerCollisions();
    // Scene objects that currently have Bullet objects.
    size_t EntryCount() const;
    // Box, sphere and capsule shapes alive: colliders of one kind and world size share one.
    size_t SharedShapeCount() const;
    // Trigger pairs overlapping after the last step.
    size_t OverlapCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    World& world_;
};

} // namespace Engine
