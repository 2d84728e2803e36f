// The Bullet side of the simulation: the Bullet world, one pooled entry per scene object with
// colliders (its shapes, its body or static objects, the triangle objects rays hit), the layer
// matrix and its pair filter, and the sync that keeps entries in step with their components and
// transforms and writes moved bodies back. Depends on platform/core, the physics components and Bullet.
#pragma once

// Sections: the entry types; the layer matrix and the Bullet objects; lookup from Bullet objects
// back to slots; building and removing entries; the sync before each step and query; the
// write-back after a step; collecting the trigger pairs that touch.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#if __has_include(<memory_resource>)
#include <memory_resource>
#define WOODLINE_NODE_POOL 1
#endif
#include <optional>
#include <tuple>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshColliderShapes.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/BulletBridge.h"
#include "platform/physics/detail/Pool.h"
#include "platform/physics/detail/ShapeCache.h"
#include "platform/physics/detail/SplitBroadphase.h"
#include "platform/physics/detail/TriggerPairs.h"

namespace Engine {
class MeshCollider;
}

namespace Engine::detail {

struct BulletEntries {
    using Pair = TriggerPairs::Pair;

    // What an object is to the layer, found once per type (a cast per new type, not per object).
    enum class Part : uint8_t { Other, SceneObject, Box, Sphere, Capsule, Mesh, OtherCollider, Rigidbody };
    static bool IsCollider(Part p) { return p >= Part::Box && p <= Part::OtherCollider; }

    struct Slot {
        Collider* collider = nullptr;
        Ref<Collider> ref;
        uint64_t id = 0;
        Collider::ShapeKey key{};
        bool trigger = false;
        bool inBody = false;
        bool shared = false; // the shape belongs to the cache, under sharedKey
        detail::ShapeCache::Key sharedKey{};
        size_t watchIndex = 0; // in owner->colliderWatches
        btTransform offset = btTransform::getIdentity();
        btCollisionShape* shape = nullptr;
        std::optional<btCollisionObject> own;
        // Mesh colliders only: the hull (`shape`) and the triangles rays hit, built here or handed over.
        std::shared_ptr<const MeshColliderShapes> meshShapes;
        std::shared_ptr<const CollisionMesh> mesh;
        Vector3 meshScale{1, 1, 1};
        btCollisionShape* rayShape = nullptr; // what the ray object was given
        bool rayWaiting = false;              // it carries the triangles' bounds, not yet their tree
        std::optional<btCollisionObject> rayObject;
    };
    using BodyKey = std::array<float, 7>;
    // Pooled and reused: the Bullet objects are built in place and the vectors keep their room.
    struct Entry final : Transform::Watcher {
        BulletEntries* owner = nullptr;
        SceneObject* object = nullptr;
        Ref<SceneObject> ref;
        uint64_t objectId = 0;
        Rigidbody* rigidbody = nullptr;
        size_t bodyWatchIndex = 0; // in owner->bodyWatches
        Ref<Rigidbody> rigidbodyRef;
        std::optional<btCompoundShape> compound;
        std::vector<int> bodySlots; // compound child -> slot
        std::vector<Slot> slots;
        Vector3 scale{1, 1, 1};
        bool hasTrigger = false;
        bool moved = false;     // listed in owner->moved
        bool rebuild = false;   // listed for a rebuild by the sync under way
        bool raysMoved = false; // listed in owner->raysMoved
        size_t index = 0;       // in owner->entries
        size_t movedIndex = 0;
        // What the write-back after every step reads, next to the start of the body.
        Transform* transform = nullptr;
        Vector3 position{0, 0, 0};
        Quaternion rotation{1, 0, 0, 0};
        bool dynamic = false;
        bool hasFollowers = false; // own or query objects that move with the body
        int32_t layer = 0;         // the object's layer when the entry was built
        std::optional<btRigidBody> body;

        void PoseChanged(Transform&) override {
            if (moved) return;
            moved = true;
            movedIndex = owner->moved.size();
            owner->moved.push_back(this);
        }
    };
    // What a built collider or body was made from, in flat lists that each sync compares with the
    // components' fields without visiting the entries.
    struct ColliderWatch {
        const Collider* collider;
        Collider::ShapeKey key;
        Entry* entry;
        Slot* slot;
    };
    struct BodyWatch {
        const Rigidbody* rigidbody;
        BodyKey key;
        Entry* entry;
    };
    struct SlotRef {
        Entry* entry = nullptr;
        Slot* slot = nullptr;
        bool rayObject = false;
    };

    // The layer collision matrix: bit b of meets[a] says layers a and b collide. Bullet asks the
    // filter once per new broadphase pair, so ignored pairs and trigger pairs never get a manifold.
    std::array<uint32_t, 32> meets;
    uint32_t aloneLayers = 0; // AloneLayers(meets), kept with it
    // Layers that objects in the alone tree may stand on now: those its proxies were made with since
    // it was last empty, and any layer an object moved to (World::layerChanges) since. More is harmless.
    mutable uint32_t aloneTreeLayers = 0;
    uint64_t layerChangesSeen = 0;
    uint32_t layersToSettle = 0; // layers whose rows changed since the last sync
    uint32_t layersToPair = 0;   // of those, layers that gained a pair
    struct LayerFilter final : btOverlapFilterCallback {
        const std::array<uint32_t, 32>* meets = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
                !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
                return false;
            // Triggers are found from the broadphase tree and tested afresh each step (CollectPairs);
            // a cached pair would only have Bullet build contacts nobody reads.
            if ((p0->m_collisionFilterGroup | p1->m_collisionFilterGroup) & TriggerBit) return false;
            // Two objects that neither move by forces (colliders without a body, kinematic bodies) get
            // no contact response and no event from a manifold; without this Bullet would still run
            // the narrow phase for them every step, e.g. for the two halves of a cut piece face to face.
            const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
            const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
            if (o0 && o1 && o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject()) return false;
            return Meet(*meets, p0, p1);
        }
    } layerFilter;

    // Bullet writes a free list through every element of its pools as it makes them: 4096 manifolds and
    // algorithms were some 4 MiB of fresh pages at every start. A level keeps far fewer alive at once, and
    // past the pool Bullet takes them from the heap.
    static btDefaultCollisionConstructionInfo SmallPools() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 512;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
        return info;
    }

    btDefaultCollisionConfiguration configuration{SmallPools()};
    btCollisionDispatcher dispatcher{&configuration};
    // Objects on a layer that ignores itself (chips) never walk each other in the broadphase tree.
    // Every proxy is made through it, so it also notes the layers the alone tree was given.
    static bool AloneGroup(const void* context, int group) {
        if (!(group & GroupProxy)) return false;
        const auto& self = *static_cast<const BulletEntries*>(context);
        const uint32_t layer = uint32_t((group >> LayerShift) & 31);
        if (!(self.aloneLayers >> layer & 1u)) return false;
        self.aloneTreeLayers |= 1u << layer;
        return true;
    }
    // Whether a proxy of the shared tree may pair with one of those objects: only an overlap proxy
    // that is no trigger (triggers are tested afresh each step) and whose layer meets such a layer.
    static bool MeetsAloneGroup(const void* context, int group) {
        if (!(group & GroupProxy) || (group & TriggerBit)) return false;
        const auto& self = *static_cast<const BulletEntries*>(context);
        return (self.meets[size_t((group >> LayerShift) & 31)] & self.aloneLayers) != 0;
    }
    // The layers that ignore themselves.
    static uint32_t AloneLayers(const std::array<uint32_t, 32>& rows) {
        uint32_t alone = 0;
        for (uint32_t layer = 0; layer < 32; ++layer)
            alone |= (~rows[layer] >> layer & 1u) << layer;
        return alone;
    }
    detail::SplitBroadphase broadphase{&AloneGroup, &MeetsAloneGroup, this};
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    detail::ShapeCache shapes;
    detail::Pool<Entry> entryPool;
#ifdef WOODLINE_NODE_POOL
    // Map and set nodes come back to this pool instead of the heap.
    std::pmr::unsynchronized_pool_resource nodes;
    std::vector<Entry*> entries;
    std::pmr::unordered_map<uint64_t, Entry*> byObject{&nodes};
    std::vector<Ref<SceneObject>> pending, building;
    std::pmr::unordered_set<uint64_t> pendingIds{&nodes};
#else
    // The browser build's libc++ has no pool resources: the nodes use the heap.
    std::vector<Entry*> entries;
    std::unordered_map<uint64_t, Entry*> byObject;
    std::vector<Ref<SceneObject>> pending, building;
    std::unordered_set<uint64_t> pendingIds;
#endif
    std::vector<ColliderWatch> colliderWatches;
    std::vector<BodyWatch> bodyWatches;
    std::vector<Entry*> moved;    // transform moved since the last sync; null once removed
    std::vector<Entry*> rebuilds; // scratch of Sync
    // While a caller holds the plain fields (PhysicsWorld::HeldFields), a sync compares them once.
    int fieldHolds = 0;
    bool fieldsCheckedInHold = false;
    std::vector<Ref<Rigidbody>> velocityChanges;
    std::vector<std::pair<const std::type_info*, Part>> parts;
    size_t triggerEntries = 0;
    std::array<uint32_t, 32> triggersOnLayer{}; // entries with a trigger, by the layer they were built on
    // Layers of dynamic bodies the last step moved whose broadphase bounds still lie where the step
    // found them: nothing that meets a trigger (the write-back refreshes those), so only a query asks.
    uint32_t staleLayers = 0;
    std::vector<Entry*> raysMoved; // entries whose ray objects moved since the last query
    // Mesh shapes of the entries a sync is rebuilding: a collider rebuilt at another scale takes
    // its hull from them.
    std::vector<std::shared_ptr<const MeshColliderShapes>> rescaling;
    // Slots whose ray object waits for its tree, by entry and slot index.
    std::vector<std::pair<Entry*, size_t>> raysWaiting;
    // Shapes of colliders read from one render mesh at one version and scale (copies of a template,
    // a figure per carved piece): built once while any of them lives.
    using SourceKey = std::tuple<uint64_t, uint64_t, float, float, float>;
    std::map<SourceKey, std::weak_ptr<const MeshColliderShapes>> shapesBySource;
    size_t shapesPruneAt = 64;
    const Clock& clock;

    // `clock` is the owning World's: its fixed step sizes the bodies' sleep and speed limits.
    explicit BulletEntries(const Clock& clock);
    ~BulletEntries();
    BulletEntries(const BulletEntries&) = delete;
    BulletEntries& operator=(const BulletEntries&) = delete;

    static btCollisionObject* Ptr(std::optional<btCollisionObject>& o) { return o ? &*o : nullptr; }

    // The first two cache lines of a component, where its vtable and the engine's fields sit.
    static void Prefetch(const Component* c) {
        const char* p = reinterpret_cast<const char*>(c);
        __builtin_prefetch(p);
        __builtin_prefetch(p + 64);
    }

    // ------------------------------------------------------------ lookup

    static SlotRef Resolve(const btCollisionObject* object, int childIndex) {
        SlotRef r;
        if (!object) return r;
        r.entry = static_cast<Entry*>(object->getUserPointer());
        if (!r.entry) return r;
        const int index = object->getUserIndex();
        if (index >= 0) {
            r.slot = &r.entry->slots[size_t(index)];
            r.rayObject = object->getUserIndex2() == 1;
            return r;
        }
        const auto& parts = r.entry->bodySlots;
        if (parts.empty()) return r;
        const size_t child =
            r.entry->compound && childIndex >= 0 && size_t(childIndex) < parts.size() ? size_t(childIndex) : 0;
        r.slot = &r.entry->slots[size_t(parts[child])];
        return r;
    }

    // An entry's layer as its proxies carry it.
    static uint32_t LayerBit(int32_t layer) { return 1u << uint32_t(std::clamp(layer, 0, 31)); }

    static bool InLayerMask(const btCollisionObject* object, uint32_t mask) {
        auto* entry = static_cast<const Entry*>(object->getUserPointer());
        if (!entry || !entry->ref) return false;
        const int32_t layer = entry->object->layer();
        return layer >= 0 && layer < 32 && (mask & (1u << uint32_t(layer)));
    }

    // Only overlap proxies have layers; anything else (a query's own object) meets everything.
    static bool Meet(const std::array<uint32_t, 32>& meets, const btBroadphaseProxy* a, const btBroadphaseProxy* b) {
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterGroup & GroupProxy)) return true;
        return meets[size_t(ProxyLayer(a))] >> uint32_t(ProxyLayer(b)) & 1u;
    }

    Part PartOf(const Object& object);

    // ------------------------------------------------------------ layers

    // Throws std::out_of_range for a layer outside 0..31.
    static void CheckLayer(int32_t layer);
    void SetLayersMeet(int32_t a, int32_t b, bool meet);
    // Brings pairs that formed under the old matrix in line with the new one: ignored ones are
    // dropped with their contacts, pairs that now meet are found by re-entering the objects of their
    // layers into the broadphase, and bodies on changed layers wake to feel the difference.
    void SettleLayers();

    // ------------------------------------------------------------ building

    static BodyKey KeyOf(const Rigidbody& rb, float dt) {
        return {rb.mass, rb.isKinematic ? 1.f : 0.f, rb.useGravity ? 1.f : 0.f, rb.drag, rb.angularDrag, dt, 0};
    }
    void Share(Slot& slot, const detail::ShapeCache::Key& key);
    // Fills slot.shape, or leaves it null for a collider that builds nothing.
    void MakeShape(Collider& c, Part part, const Vector3& scale, Slot& slot);
    void MakeMeshShapes(MeshCollider& c, const Vector3& scale, Slot& slot);
    btTransform PoseOf(const Entry& e) const { return btTransform(ToBt(e.rotation), ToBt(e.position)); }
    void Build(SceneObject& object);
    void BuildBody(Entry& e, const btTransform& pose);
    void RemoveEntry(Entry& e);
    // Back to the pool, empty: Bullet objects first, then the shapes they used.
    void Recycle(Entry& e);
    // `object` is built afresh at the next sync.
    void QueueBuild(SceneObject& object) {
        if (pendingIds.insert(object.InstanceId()).second) pending.emplace_back(&object);
    }
    void QueueVelocityChange(Rigidbody& rb);

    // ------------------------------------------------------------ sync

    // Own and ray objects to `pose`: the own objects' bounds at once, the ray objects' at the next query.
    void PlaceFollowers(Entry& e, const btTransform& pose);
    void ListRebuild(Entry* e);
    static bool ByIndex(const Entry* a, const Entry* b) { return a->index < b->index; }
    // Pending builds, changed fields and moved transforms into the simulation; velocity changes
    // too when a step follows. Under a hold the fields are compared at its first sync only.
    void Sync(bool beforeStep);
    // Each collider's and rigid body's fields against what its entry was built from.
    void CheckFields();
    // An entry whose transform may have moved: the simulation follows if it really did.
    void PlaceMoved(Entry& e);
    // Dynamic bodies the step moved back into their transforms; the broadphase bounds of those that
    // may meet a trigger follow them, the rest wait for the next step or a query (FreshenBounds).
    void WriteBack();
    // Layers any trigger entry's layer meets: bodies on them must be found where they are.
    uint32_t TriggerReach() const;
    // Whether a query with this layer mask may take an object of the alone tree; `layerChanges` is
    // the world's count.
    bool AloneTreeReaches(uint32_t mask, uint64_t layerChanges);
    // Broadphase bounds of moved ray objects, and of moved bodies on the layers in `mask`, brought
    // to where they are: what a query needs.
    void FreshenBounds(uint32_t mask);

    // ------------------------------------------------------------ trigger pairs

    // The pairs with a trigger that touch after the step, sorted and unique.
    void CollectPairs(std::vector<Pair>& out);
};

} // namespace Engine::detail
