#include "platform/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <map>
#include <cmath>
#if __has_include(<memory_resource>)
#include <memory_resource>
#define WOODLINE_NODE_POOL 1
#endif
#include <optional>
#include <tuple>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/CallbackGuard.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/MeshColliderShapes.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Mesh.h"
#include "platform/physics/detail/Pool.h"
#include "platform/physics/detail/ShapeCache.h"
#include "platform/physics/detail/SplitBroadphase.h"

namespace Engine {

namespace {

// Overlap proxies pair with each other; triangle meshes exist only for queries.
constexpr int GroupProxy = 1;
constexpr int GroupRayMesh = 2;
constexpr int GroupQuery = 4;
constexpr int MaskProxy = GroupProxy | GroupQuery;
constexpr int MaskRayMesh = GroupQuery;
// Overlap proxies carry their object's layer and whether they are a trigger above the group bits,
// where no mask looks, so the pair filter reads them from the proxy without touching the object.
constexpr int LayerShift = 8;
constexpr int TriggerBit = 1 << 13;
int ProxyGroup(int32_t layer, bool trigger) {
    return GroupProxy | (std::clamp(layer, 0, 31) << LayerShift) | (trigger ? TriggerBit : 0);
}
int32_t ProxyLayer(const btBroadphaseProxy* proxy) { return (proxy->m_collisionFilterGroup >> LayerShift) & 31; }

btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
Quaternion FromBt(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// Exact ray-triangle intersection, both faces: distance t and weights of v1 and v2.
bool IntersectTriangle(const Vector3& o, const Vector3& d, const Vector3& v0, const Vector3& v1, const Vector3& v2,
                       float& t, float& u, float& v) {
    const Vector3 e1 = v1 - v0, e2 = v2 - v0;
    const Vector3 p = glm::cross(d, e2);
    const float det = glm::dot(e1, p);
    if (std::abs(det) < 1e-12f) return false;
    const float inv = 1.0f / det;
    const Vector3 s = o - v0;
    u = glm::dot(s, p) * inv;
    const Vector3 q = glm::cross(s, e1);
    v = glm::dot(d, q) * inv;
    t = glm::dot(e2, q) * inv;
    constexpr float slack = 1e-4f;
    return u >= -slack && v >= -slack && u + v <= 1 + slack;
}

} // namespace

// ---------------------------------------------------------------- entries

struct PhysicsWorld::Impl {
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
        size_t watchIndex = 0; // in impl->colliderWatches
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
        Impl* impl = nullptr;
        SceneObject* object = nullptr;
        Ref<SceneObject> ref;
        uint64_t objectId = 0;
        Rigidbody* rigidbody = nullptr;
        size_t bodyWatchIndex = 0; // in impl->bodyWatches
        Ref<Rigidbody> rigidbodyRef;
        std::optional<btCompoundShape> compound;
        std::vector<int> bodySlots; // compound child -> slot
        std::vector<Slot> slots;
        Vector3 scale{1, 1, 1};
        bool hasTrigger = false;
        bool moved = false;   // listed in impl->moved
        bool rebuild = false; // listed for a rebuild by the sync under way
        size_t index = 0;     // in impl->entries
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
            movedIndex = impl->moved.size();
            impl->moved.push_back(this);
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
    struct Pair {
        uint64_t a, b; // a < b
        Ref<Collider> first, second;
        bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
        bool operator==(const Pair& o) const { return a == o.a && b == o.b; }
    };
    enum class TriggerEvent { Begin, Stay, End };
    struct Event {
        TriggerEvent kind;
        Ref<Collider> first, second;
    };
    struct SlotRef {
        Entry* entry = nullptr;
        Slot* slot = nullptr;
        bool rayObject = false;
    };

    // The layer collision matrix: bit b of meets[a] says layers a and b collide. Bullet asks the
    // filter once per new broadphase pair, so ignored pairs and trigger pairs never get a manifold.
    std::array<uint32_t, 32> meets;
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

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    // Objects on a layer that ignores itself (chips) never walk each other in the broadphase tree.
    static bool AloneGroup(const void* context, int group) {
        if (!(group & GroupProxy)) return false;
        const auto& rows = *static_cast<const std::array<uint32_t, 32>*>(context);
        const auto layer = uint32_t((group >> LayerShift) & 31);
        return !(rows[layer] >> layer & 1u);
    }
    detail::SplitBroadphase broadphase{&AloneGroup, &meets};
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
    std::vector<Ref<Rigidbody>> velocityChanges;
    std::vector<std::pair<const std::type_info*, Part>> parts;
    std::vector<Pair> pairs; // sorted, after the last step
    std::vector<uint64_t> leftColliders; // whose pairs go before pairs are next read
    size_t triggerEntries = 0;
    // Slots whose ray object waits for its tree, by entry and slot index.
    std::vector<std::pair<Entry*, size_t>> raysWaiting;

    Impl() {
        meets.fill(~0u);
        layerFilter.meets = &meets;
        world.getPairCache()->setOverlapFilterCallback(&layerFilter);
        world.setGravity(btVector3(0, -9.81f, 0));
        // Only moving objects need fresh bounds each step; code-moved ones are refreshed as they are synced.
        world.setForceUpdateAllAabbs(false);
    }

    ~Impl() {
        while (!entries.empty())
            RemoveEntry(*entries.back());
        for (auto& r : velocityChanges) {
            if (r) r->velocityQueued_ = false;
        }
    }

    static btCollisionObject* Ptr(std::optional<btCollisionObject>& o) { return o ? &*o : nullptr; }

    // The first two cache lines of a component, where its vtable and the engine's fields sit.
    static void Prefetch(const Component* c) {
        const char* p = reinterpret_cast<const char*>(c);
        __builtin_prefetch(p);
        __builtin_prefetch(p + 64);
    }

    Part PartOf(const Object& object) {
        const std::type_info* type = &typeid(object);
        for (const auto& [known, part] : parts) {
            if (known == type) return part;
        }
        Part part = Part::Other;
        if (dynamic_cast<const SceneObject*>(&object)) {
            part = Part::SceneObject;
        } else if (dynamic_cast<const BoxCollider*>(&object)) {
            part = Part::Box;
        } else if (dynamic_cast<const SphereCollider*>(&object)) {
            part = Part::Sphere;
        } else if (dynamic_cast<const CapsuleCollider*>(&object)) {
            part = Part::Capsule;
        } else if (dynamic_cast<const MeshCollider*>(&object)) {
            part = Part::Mesh;
        } else if (dynamic_cast<const Collider*>(&object)) {
            part = Part::OtherCollider;
        } else if (dynamic_cast<const Rigidbody*>(&object)) {
            part = Part::Rigidbody;
        }
        parts.emplace_back(type, part);
        return part;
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

    static void CheckLayer(int32_t layer) {
        if (layer < 0 || layer > 31)
            throw std::out_of_range("layer " + std::to_string(layer) + " is outside 0..31");
    }

    void SetLayersMeet(int32_t a, int32_t b, bool meet) {
        CheckLayer(a);
        CheckLayer(b);
        const uint32_t ba = 1u << uint32_t(a), bb = 1u << uint32_t(b);
        if (((meets[size_t(a)] & bb) != 0) == meet) return;
        meets[size_t(a)] ^= bb;
        if (a != b) meets[size_t(b)] ^= ba;
        layersToSettle |= ba | bb;
        if (meet) layersToPair |= ba | bb;
    }

    // Brings pairs that formed under the old matrix in line with the new one: ignored ones are
    // dropped with their contacts, pairs that now meet are found by re-entering the objects of their
    // layers into the broadphase, and bodies on changed layers wake to feel the difference.
    void SettleLayers() {
        struct Drop final : btOverlapCallback {
            const std::array<uint32_t, 32>* meets = nullptr;
            bool processOverlap(btBroadphasePair& pair) override {
                return !Meet(*meets, pair.m_pProxy0, pair.m_pProxy1);
            }
        } drop;
        drop.meets = &meets;
        world.getPairCache()->processAllOverlappingPairs(&drop, &dispatcher);
        for (Entry* e : entries) {
            const int32_t layer = e->layer;
            if (!(layersToSettle >> uint32_t(layer) & 1u)) continue;
            const bool pair = layersToPair >> uint32_t(layer) & 1u;
            if (e->body) {
                if (pair) world.refreshBroadphaseProxy(&*e->body);
                if (e->dynamic) e->body->activate(true);
            }
            for (Slot& s : e->slots) {
                if (pair && s.own) world.refreshBroadphaseProxy(&*s.own);
            }
        }
        layersToSettle = layersToPair = 0;
    }

    static bool Eligible(const Ref<Collider>& c) { return c && c->IsActiveAndEnabled(); }

    // ------------------------------------------------------------ building

    static BodyKey KeyOf(const Rigidbody& rb, float dt) {
        return {rb.mass, rb.isKinematic ? 1.f : 0.f, rb.useGravity ? 1.f : 0.f, rb.drag, rb.angularDrag, dt, 0};
    }

    void Share(Slot& slot, const detail::ShapeCache::Key& key) {
        slot.shape = &shapes.Acquire(key);
        slot.shared = true;
        slot.sharedKey = key;
    }

    // Fills slot.shape, or leaves it null for a collider that builds nothing.
    void MakeShape(Collider& c, Part part, const Vector3& scale, Slot& slot) {
        using Kind = detail::ShapeCache::Kind;
        const Vector3 s = glm::abs(scale);
        switch (part) {
        case Part::Box: {
            const Vector3 half = glm::abs(static_cast<BoxCollider&>(c).size) * s * 0.5f;
            Share(slot, {Kind::Box, half.x, half.y, half.z});
            return;
        }
        case Part::Sphere:
            Share(slot, {Kind::Sphere, std::abs(static_cast<SphereCollider&>(c).radius) * std::max({s.x, s.y, s.z})});
            return;
        case Part::Capsule: {
            auto& capsule = static_cast<CapsuleCollider&>(c);
            const int a = capsule.axis();
            const float r = std::abs(capsule.radius) * std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
            const float cylinder = std::max(0.0f, std::abs(capsule.height) * s[a] - 2 * r);
            Share(slot, {a == 0 ? Kind::CapsuleX : a == 2 ? Kind::CapsuleZ : Kind::CapsuleY, r, cylinder});
            return;
        }
        case Part::Mesh:
            MakeMeshShapes(static_cast<MeshCollider&>(c), scale, slot);
            return;
        default:
            return;
        }
    }

    // Shapes of colliders read from one render mesh at one version and scale (copies of a template,
    // a figure per carved piece): built once while any of them lives.
    using SourceKey = std::tuple<uint64_t, uint64_t, float, float, float>;
    std::map<SourceKey, std::weak_ptr<const MeshColliderShapes>> shapesBySource;
    size_t shapesPruneAt = 64;

    void MakeMeshShapes(MeshCollider& c, const Vector3& scale, Slot& slot) {
        const auto& mesh = c.mesh();
        if (!mesh || mesh->vertices.empty() || mesh->TriangleCount() == 0) return;
        // Shapes built elsewhere (a worker) for this mesh at this scale are swapped in as they are.
        std::shared_ptr<const MeshColliderShapes> shapes = c.prebuiltShapes();
        if (!shapes || shapes->mesh() != mesh || glm::any(glm::greaterThan(glm::abs(shapes->scale() - scale),
                                                                         Vector3(1e-6f) * glm::abs(scale)))) {
            shapes.reset();
            std::weak_ptr<const MeshColliderShapes>* cached = nullptr;
            uint64_t version = 0;
            if (const Mesh* source = c.meshSource(version)) {
                if (shapesBySource.size() >= shapesPruneAt) {
                    std::erase_if(shapesBySource, [](const auto& kv) { return kv.second.expired(); });
                    shapesPruneAt = std::max<size_t>(64, shapesBySource.size() * 2);
                }
                cached = &shapesBySource[{source->InstanceId(), version, scale.x, scale.y, scale.z}];
                shapes = cached->lock();
            }
            if (!shapes) {
                try {
                    // The tree waits for a ray: a piece rescaled every frame (a snap's swell) is
                    // rebuilt every frame, and is rarely asked about in between.
                    shapes = MeshColliderShapes::Build(mesh, scale, MeshColliderShapes::RayTree::WhenAsked);
                } catch (const std::out_of_range& e) {
                    throw std::out_of_range("MeshCollider on '" + c.sceneObject().name() + "': " + e.what());
                }
                if (cached) *cached = shapes;
            }
        }
        slot.meshShapes = shapes;
        slot.mesh = mesh;
        slot.meshScale = scale;
        slot.rayShape = shapes->rayBounds();
        slot.rayWaiting = !shapes->rayTreeBuilt();
        slot.shape = shapes->hull();
    }

    btTransform PoseOf(const Entry& e) const { return btTransform(ToBt(e.rotation), ToBt(e.position)); }

    void Build(SceneObject& object) {
        if (!object.activeInHierarchy() || object.IsDestroyed()) return;
        Entry& e = entryPool.Take();
        e.impl = this;
        e.object = &object;
        e.ref = Ref<SceneObject>(&object);
        e.objectId = object.InstanceId();
        e.layer = object.layer();
        Transform& t = object.transform();
        e.transform = &t;
        e.scale = t.lossyScale();
        e.position = t.position();
        e.rotation = t.rotation();
        for (auto& component : object.components()) {
            Component* each = component.get();
            if (each == &t || each->IsDestroyed() || !each->IsActiveAndEnabled()) continue;
            const Part part = PartOf(*each);
            if (IsCollider(part)) {
                auto* c = static_cast<Collider*>(each);
                Slot& slot = e.slots.emplace_back();
                try {
                    MakeShape(*c, part, e.scale, slot);
                } catch (const std::exception& ex) {
                    Log::Error(ex.what());
                    e.slots.pop_back();
                    continue;
                }
                if (!slot.shape) {
                    e.slots.pop_back();
                    continue;
                }
                slot.collider = c;
                slot.ref = Ref<Collider>(c);
                slot.id = c->InstanceId();
                slot.key = c->shapeKey();
                slot.trigger = c->isTrigger;
                slot.offset = btTransform(btQuaternion::getIdentity(), ToBt(c->center * e.scale));
            } else if (part == Part::Rigidbody && !e.rigidbody) {
                e.rigidbody = static_cast<Rigidbody*>(each);
                e.rigidbodyRef = Ref<Rigidbody>(e.rigidbody);
            }
        }
        if (e.slots.empty()) {
            if (e.rigidbody) e.rigidbody->body_ = nullptr;
            Recycle(e);
            return;
        }
        // The slots stay put from here on: Bullet holds their objects' addresses.
        const btTransform pose = PoseOf(e);
        if (e.rigidbody) BuildBody(e, pose);
        for (size_t i = 0; i < e.slots.size(); ++i) {
            Slot& s = e.slots[i];
            if (!s.inBody) {
                btCollisionObject& own = s.own.emplace();
                own.setCollisionShape(s.shape);
                own.setWorldTransform(pose * s.offset);
                own.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                      (s.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
                own.setUserPointer(&e);
                own.setUserIndex(int(i));
                world.addCollisionObject(&own, ProxyGroup(e.layer, s.trigger), MaskProxy);
            }
            if (s.rayShape) {
                btCollisionObject& ray = s.rayObject.emplace();
                ray.setCollisionShape(s.rayShape);
                ray.setWorldTransform(pose * s.offset);
                ray.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
                ray.setUserPointer(&e);
                ray.setUserIndex(int(i));
                ray.setUserIndex2(1);
                world.addCollisionObject(&ray, GroupRayMesh, MaskRayMesh);
                if (s.rayWaiting) raysWaiting.emplace_back(&e, i);
            }
            e.hasTrigger = e.hasTrigger || s.trigger;
            e.hasFollowers = e.hasFollowers || (e.body && (s.own || s.rayObject));
        }
        if (e.hasTrigger) ++triggerEntries;
        e.index = entries.size();
        byObject[e.objectId] = &e;
        entries.push_back(&e);
        t.SetWatcher(&e);
        for (Slot& s : e.slots) {
            s.watchIndex = colliderWatches.size();
            colliderWatches.push_back({s.collider, s.key, &e, &s});
        }
        if (e.rigidbody) {
            e.bodyWatchIndex = bodyWatches.size();
            bodyWatches.push_back(
                {e.rigidbody, KeyOf(*e.rigidbody, float(World::Current().clock().fixedDeltaTime)), &e});
        }
        if (e.dynamic && e.rigidbody->pendingVelocityChange_ != Vector3(0, 0, 0)) QueueVelocityChange(*e.rigidbody);
    }

    void BuildBody(Entry& e, const btTransform& pose) {
        Rigidbody& rb = *e.rigidbody;
        const float dt = float(World::Current().clock().fixedDeltaTime);
        // Trigger colliders ride along as their own objects unless the body has nothing else.
        bool anySolid = false;
        for (auto& s : e.slots)
            anySolid = anySolid || !s.trigger;
        for (size_t i = 0; i < e.slots.size(); ++i) {
            if (!anySolid || !e.slots[i].trigger) {
                e.slots[i].inBody = true;
                e.bodySlots.push_back(int(i));
            }
        }
        btCollisionShape* shape = nullptr;
        const Slot& first = e.slots[size_t(e.bodySlots.front())];
        if (e.bodySlots.size() == 1 && first.offset.getOrigin().isZero()) {
            shape = first.shape;
        } else {
            btCompoundShape& compound = e.compound.emplace(false, int(e.bodySlots.size()));
            for (int i : e.bodySlots)
                compound.addChildShape(e.slots[size_t(i)].offset, e.slots[size_t(i)].shape);
            shape = &compound;
        }
        const bool kinematic = rb.isKinematic;
        const btScalar mass = kinematic ? 0 : std::max(rb.mass, 1e-7f);
        btVector3 inertia(0, 0, 0);
        if (!kinematic) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = pose;
        btRigidBody& body = e.body.emplace(info);
        body.setUserPointer(&e);
        body.setUserIndex(-1);
        int flags = body.getCollisionFlags();
        if (!anySolid) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (kinematic) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            body.setActivationState(DISABLE_DEACTIVATION);
        } else {
            e.dynamic = true;
            // Drag removes dt * drag of the velocity per step; Bullet's damping is a per-second factor.
            auto damping = [dt](float d) {
                const float keep = std::clamp(1.0f - dt * std::max(0.0f, d), 0.0f, 1.0f);
                return dt > 0 ? std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f) : 0.0f;
            };
            body.setDamping(damping(rb.drag), damping(rb.angularDrag));
            body.setLinearVelocity(ToBt(rb.velocity_));
            body.setAngularVelocity(ToBt(rb.angularVelocity_));
        }
        body.setCollisionFlags(flags);
        if (!rb.useGravity) body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        world.addRigidBody(&body, ProxyGroup(e.layer, !anySolid), MaskProxy);
        if (!rb.useGravity) body.setGravity(btVector3(0, 0, 0));
        rb.body_ = &body;
    }

    void RemoveEntry(Entry& e) {
        if (e.body) {
            if (e.rigidbodyRef) {
                Rigidbody& rb = *e.rigidbody;
                rb.velocity_ = FromBt(e.body->getLinearVelocity());
                rb.angularVelocity_ = FromBt(e.body->getAngularVelocity());
                rb.body_ = nullptr;
            }
            world.removeRigidBody(&*e.body);
        }
        for (auto& s : e.slots) {
            if (s.own) world.removeCollisionObject(&*s.own);
            if (s.rayObject) world.removeCollisionObject(&*s.rayObject);
        }
        if (!raysWaiting.empty()) std::erase_if(raysWaiting, [&e](const auto& w) { return w.first == &e; });
        if (e.hasTrigger) --triggerEntries;
        for (const Slot& s : e.slots) {
            ColliderWatch& hole = colliderWatches[s.watchIndex];
            hole = colliderWatches.back();
            hole.slot->watchIndex = s.watchIndex;
            colliderWatches.pop_back();
        }
        if (e.rigidbody) {
            BodyWatch& hole = bodyWatches[e.bodyWatchIndex];
            hole = bodyWatches.back();
            hole.entry->bodyWatchIndex = e.bodyWatchIndex;
            bodyWatches.pop_back();
        }
        if (e.ref) e.transform->SetWatcher(nullptr);
        if (e.moved) moved[e.movedIndex] = nullptr;
        byObject.erase(e.objectId);
        const size_t index = e.index;
        if (index + 1 != entries.size()) {
            entries[index] = entries.back();
            entries[index]->index = index;
        }
        entries.pop_back();
        Recycle(e);
    }

    // Back to the pool, empty: Bullet objects first, then the shapes they used.
    void Recycle(Entry& e) {
        e.body.reset();
        e.compound.reset();
        for (auto& s : e.slots) {
            if (s.shared) shapes.Release(s.sharedKey);
        }
        e.slots.clear();
        e.bodySlots.clear();
        e.object = nullptr;
        e.transform = nullptr;
        e.ref.Reset();
        e.objectId = 0;
        e.rigidbody = nullptr;
        e.rigidbodyRef.Reset();
        e.dynamic = e.hasTrigger = e.hasFollowers = e.moved = e.rebuild = false;
        entryPool.Give(e);
    }

    void Changed(SceneObject& object, bool rebuild) {
        auto it = byObject.find(object.InstanceId());
        // A collider that left keeps no pairs, so it gets no exit and a fresh enter if it comes back.
        // Only the colliders of this object's entry can have left; without one, check every pair.
        if (it == byObject.end()) {
            if (!pairs.empty())
                std::erase_if(pairs, [](const Pair& p) { return !Eligible(p.first) || !Eligible(p.second); });
        } else {
            // Many chips leave in one step: their pairs go in one pass when pairs are next read.
            Entry& e = *it->second;
            if (!pairs.empty()) {
                for (const Slot& s : e.slots) {
                    if (!Eligible(s.ref)) leftColliders.push_back(s.id);
                }
            }
            RemoveEntry(e);
        }
        if (rebuild && pendingIds.insert(object.InstanceId()).second) pending.emplace_back(&object);
    }

    void QueueVelocityChange(Rigidbody& rb) {
        if (rb.velocityQueued_) return;
        rb.velocityQueued_ = true;
        velocityChanges.emplace_back(&rb);
    }

    // ------------------------------------------------------------ sync

    void PlaceFollowers(Entry& e, const btTransform& pose, bool refreshBounds) {
        for (auto& s : e.slots) {
            for (btCollisionObject* o : {Ptr(s.own), Ptr(s.rayObject)}) {
                if (!o) continue;
                o->setWorldTransform(pose * s.offset);
                if (refreshBounds) world.updateSingleAabb(o);
            }
        }
    }

    void ListRebuild(Entry* e) {
        if (e->rebuild) return;
        e->rebuild = true;
        rebuilds.push_back(e);
    }

    static bool ByIndex(const Entry* a, const Entry* b) { return a->index < b->index; }

    void Sync(bool beforeStep) {
        if (layersToSettle) SettleLayers();
        if (!pending.empty()) {
            building.swap(pending);
            pendingIds.clear();
            for (auto& r : building) {
                if (r && !byObject.count(r->InstanceId())) Build(*r);
            }
            building.clear();
        }
        // Sizes, flags and masses are plain fields that change without a word: compare each with what
        // its entry was built from. Scale comes with the transform, so only moved entries check it.
        const float dt = float(World::Current().clock().fixedDeltaTime);
        for (size_t i = 0, n = colliderWatches.size(); i < n; ++i) {
            if (i + 8 < n) Prefetch(colliderWatches[i + 8].collider);
            const ColliderWatch& w = colliderWatches[i];
            if (w.collider->shapeKey() != w.key) ListRebuild(w.entry);
        }
        for (size_t i = 0, n = bodyWatches.size(); i < n; ++i) {
            if (i + 8 < n) Prefetch(bodyWatches[i + 8].rigidbody);
            const BodyWatch& w = bodyWatches[i];
            if (KeyOf(*w.rigidbody, dt) != w.key) ListRebuild(w.entry);
        }
        for (Entry* e : moved) {
            if (e && e->transform->lossyScale() != e->scale) ListRebuild(e);
        }
        if (!rebuilds.empty()) {
            // In entry order, so the Bullet world sees the same sequence as a walk over every entry.
            std::sort(rebuilds.begin(), rebuilds.end(), ByIndex);
            for (Entry* e : rebuilds) {
                SceneObject& object = *e->object;
                RemoveEntry(*e);
                Build(object);
            }
            rebuilds.clear();
        }
        if (!moved.empty()) {
            std::erase(moved, nullptr);
            std::sort(moved.begin(), moved.end(), ByIndex);
            for (Entry* e : moved) {
                e->moved = false;
                PlaceMoved(*e);
            }
            moved.clear();
        }
        if (beforeStep && !velocityChanges.empty()) {
            for (auto& r : velocityChanges) {
                Rigidbody* rb = r.Get();
                if (!rb) continue;
                rb->velocityQueued_ = false;
                // One without a dynamic body keeps its change until it has one (Build queues it then).
                if (!rb->body_ || !static_cast<Entry*>(rb->body_->getUserPointer())->dynamic) continue;
                Vector3& dv = rb->pendingVelocityChange_;
                if (dv != Vector3(0, 0, 0)) {
                    rb->body_->setLinearVelocity(rb->body_->getLinearVelocity() + ToBt(dv));
                    rb->body_->activate(true);
                    dv = Vector3(0, 0, 0);
                }
            }
            velocityChanges.clear();
        }
    }

    // An entry whose transform may have moved: the simulation follows if it really did.
    void PlaceMoved(Entry& e) {
        Transform& t = *e.transform;
        const Vector3 p = t.position();
        const Quaternion q = t.rotation();
        if (p == e.position && q == e.rotation) return;
        e.position = p;
        e.rotation = q;
        const btTransform pose = PoseOf(e);
        if (e.body) {
            e.body->setWorldTransform(pose);
            if (e.dynamic) {
                e.body->setInterpolationWorldTransform(pose);
                e.body->activate(true);
            }
            world.updateSingleAabb(&*e.body);
        }
        PlaceFollowers(e, pose, true);
    }

    void WriteBack() {
        const bool triggers = triggerEntries > 0;
        const size_t n = entries.size();
        for (size_t i = 0; i < n; ++i) {
            // Entries and their transforms lie all over the heap: ask for those a few bodies ahead.
            if (i + 8 < n) __builtin_prefetch(&entries[i + 8]->transform);
            if (i + 4 < n) Prefetch(entries[i + 4]->transform);
            Entry& e = *entries[i];
            if (!e.dynamic || !e.body->isActive()) continue;
            const btTransform& pose = e.body->getWorldTransform();
            const Vector3 p = FromBt(pose.getOrigin());
            const Quaternion q = FromBt(pose.getRotation());
            Transform& t = *e.transform;
            // The simulation moving the body is no move by code; what hangs below it still hears.
            t.SetWatcher(nullptr);
            t.SetPositionAndRotation(p, q);
            t.SetWatcher(&e);
            // Read back through the parent chain so the next sync sees no move by code.
            e.position = t.parent() ? t.position() : p;
            e.rotation = t.parent() ? t.rotation() : t.localRotation();
            if (e.hasFollowers) PlaceFollowers(e, pose, triggers);
        }
    }
    // ------------------------------------------------------------ triggers

    struct Candidates final : btBroadphaseAabbCallback {
        std::vector<const btCollisionObject*> found;
        bool process(const btBroadphaseProxy* proxy) override {
            if (proxy->m_collisionFilterGroup & GroupProxy)
                found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
    };

    struct PairProbe final : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* self = nullptr;
        std::vector<std::pair<int, int>> touching; // child indices: self, other
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper*, int, int index1) override {
            if (cp.getDistance() >= 0) return 0;
            if (w0->getCollisionObject() == self) {
                touching.emplace_back(index0, index1);
            } else {
                touching.emplace_back(index1, index0);
            }
            return 0;
        }
    };

    void CollectPairs(std::vector<Pair>& out) {
        if (triggerEntries == 0) return;
        // Bodies moved during the step; the broadphase must see where they ended.
        world.updateAabbs();
        Candidates candidates;
        PairProbe probe;
        std::vector<const btCollisionObject*> probes;
        for (auto& entry : entries) {
            Entry& e = *entry;
            if (!e.hasTrigger) continue;
            probes.clear();
            if (e.body && e.slots[size_t(e.bodySlots.front())].trigger) probes.push_back(&*e.body);
            for (auto& s : e.slots) {
                if (s.trigger && s.own) probes.push_back(&*s.own);
            }
            for (const btCollisionObject* object : probes) {
                btVector3 lo, hi;
                object->getCollisionShape()->getAabb(object->getWorldTransform(), lo, hi);
                candidates.found.clear();
                broadphase.aabbTest(lo, hi, candidates);
                for (const btCollisionObject* other : candidates.found) {
                    if (other == object || other->getUserPointer() == &e) continue;
                    if (!Meet(meets, object->getBroadphaseHandle(), other->getBroadphaseHandle())) continue;
                    probe.self = object;
                    probe.touching.clear();
                    world.contactPairTest(const_cast<btCollisionObject*>(object), const_cast<btCollisionObject*>(other),
                                          probe);
                    for (auto [mine, theirs] : probe.touching) {
                        SlotRef a = Resolve(object, mine), b = Resolve(other, theirs);
                        if (!a.slot || !b.slot || (!a.slot->trigger && !b.slot->trigger)) continue;
                        const bool ordered = a.slot->id < b.slot->id;
                        Slot& lo2 = ordered ? *a.slot : *b.slot;
                        Slot& hi2 = ordered ? *b.slot : *a.slot;
                        out.push_back({lo2.id, hi2.id, lo2.ref, hi2.ref});
                    }
                }
            }
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

    void DropLeftPairs() {
        if (leftColliders.empty()) return;
        std::sort(leftColliders.begin(), leftColliders.end());
        auto left = [this](uint64_t id) { return std::binary_search(leftColliders.begin(), leftColliders.end(), id); };
        std::erase_if(pairs, [&](const Pair& p) { return left(p.a) || left(p.b); });
        leftColliders.clear();
    }

    std::vector<Event> MergePairs(std::vector<Pair>& now) {
        std::vector<Event> events;
        size_t i = 0, j = 0;
        while (i < pairs.size() || j < now.size()) {
            if (j == now.size() || (i < pairs.size() && pairs[i] < now[j])) {
                events.push_back({TriggerEvent::End, pairs[i].first, pairs[i].second});
                ++i;
            } else if (i == pairs.size() || now[j] < pairs[i]) {
                events.push_back({TriggerEvent::Begin, now[j].first, now[j].second});
                ++j;
            } else {
                events.push_back({TriggerEvent::Stay, now[j].first, now[j].second});
                ++i;
                ++j;
            }
        }
        pairs = std::move(now);
        return events;
    }

    static void Deliver(const Event& ev) {
        static constexpr const char* names[] = {"OnTriggerBegin", "OnTriggerStay", "OnTriggerEnd"};
        const char* name = names[int(ev.kind)];
        // The lower collider id's object hears first, then the other's.
        for (int side = 0; side < 2; ++side) {
            const Ref<Collider>& self = side == 0 ? ev.first : ev.second;
            const Ref<Collider>& other = side == 0 ? ev.second : ev.first;
            if (!Eligible(self) || !Eligible(other)) return;
            std::vector<Ref<Component>> listeners;
            for (auto& c : self->sceneObject().components())
                listeners.emplace_back(c.get());
            for (auto& listener : listeners) {
                if (!Eligible(self) || !Eligible(other)) return;
                Component* c = listener.Get();
                if (!c) continue;
                CallbackGuard::Run(c, name, [&] {
                    switch (ev.kind) {
                    case TriggerEvent::Begin:
                        c->OnTriggerBegin(other);
                        break;
                    case TriggerEvent::Stay:
                        c->OnTriggerStay(other);
                        break;
                    case TriggerEvent::End:
                        c->OnTriggerEnd(other);
                        break;
                    }
                });
            }
        }
    }

    void DispatchTriggers() {
        std::vector<Pair> now;
        CollectPairs(now);
        DropLeftPairs();
        if (now.empty() && pairs.empty()) return;
        const std::vector<Event> events = MergePairs(now);
        for (const Event& ev : events)
            Deliver(ev);
    }

    // ------------------------------------------------------------ queries

    // Ray objects a query with this mask can reach get their trees. The bounds they carried are the
    // tree's own, so the broadphase sees no change; objects the mask leaves out wait on.
    void GiveRayTrees(uint32_t mask) {
        std::erase_if(raysWaiting, [mask](const std::pair<Entry*, size_t>& w) {
            Slot& s = w.first->slots[w.second];
            if (!InLayerMask(&*s.rayObject, mask)) return false;
            s.rayShape = s.meshShapes->rayShape();
            s.rayObject->setCollisionShape(s.rayShape);
            s.rayWaiting = false;
            return true;
        });
    }

    float FarDistance(const Vector3& origin) {
        btVector3 lo, hi;
        broadphase.getBroadphaseAabb(lo, hi);
        float far = 1;
        for (int k = 0; k < 8; ++k) {
            const Vector3 corner{(k & 1) ? hi.x() : lo.x(), (k & 2) ? hi.y() : lo.y(), (k & 4) ? hi.z() : lo.z()};
            far = std::max(far, glm::length(corner - origin) + 1);
        }
        return std::isfinite(far) ? far : 1e6f;
    }

    struct RawHit {
        SlotRef at;
        float fraction = 1;
        btVector3 normal{0, 0, 0};
        btVector3 point{0, 0, 0};
        int triangle = -1;
    };

    struct RayProbe final : btCollisionWorld::RayResultCallback {
        uint32_t layerMask = 0;
        bool nearestOnly = true;
        std::vector<RawHit> hits;
        RayProbe() {
            m_collisionFilterGroup = GroupQuery;
            m_collisionFilterMask = GroupProxy | GroupRayMesh;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return RayResultCallback::needsCollision(proxy) &&
                   InLayerMask(static_cast<const btCollisionObject*>(proxy->m_clientObject), layerMask);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            const int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            SlotRef at = Resolve(r.m_collisionObject, part);
            // A mesh collider answers rays with its triangles, never with its hull.
            if (!at.slot || (at.slot->rayShape && !at.rayObject)) return m_closestHitFraction;
            RawHit h;
            h.at = at;
            h.fraction = r.m_hitFraction;
            h.normal = normalInWorldSpace ? r.m_hitNormalLocal
                                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            h.triangle = at.rayObject ? part : -1;
            if (nearestOnly) {
                if (hits.empty() || h.fraction < hits.front().fraction) hits.assign(1, h);
                m_closestHitFraction = r.m_hitFraction;
                m_collisionObject = r.m_collisionObject;
                return r.m_hitFraction;
            }
            hits.push_back(h);
            m_collisionObject = r.m_collisionObject;
            return m_closestHitFraction;
        }
    };

    RaycastHit MakeHit(const RawHit& raw, const Vector3& origin, const Vector3& dir, float length) const {
        RaycastHit hit;
        const Slot& s = *raw.at.slot;
        hit.collider = s.ref;
        hit.distance = raw.fraction * length;
        hit.point = origin + dir * hit.distance;
        Vector3 n = FromBt(raw.normal);
        if (glm::dot(n, n) > 0) n = glm::normalize(n);
        if (raw.triangle >= 0 && s.mesh && s.rayObject) {
            hit.triangleIndex = raw.triangle;
            if (glm::dot(n, dir) > 0) n = -n; // back faces answer too
            const auto& m = *s.mesh;
            const size_t t = size_t(raw.triangle) * 3;
            if (t + 2 < m.triangles.size()) {
                const btTransform inv = s.rayObject->getWorldTransform().inverse();
                const Vector3 o = FromBt(inv * ToBt(origin));
                const Vector3 d = FromBt(inv.getBasis() * ToBt(dir));
                const size_t i0 = size_t(m.triangles[t]), i1 = size_t(m.triangles[t + 1]),
                             i2 = size_t(m.triangles[t + 2]);
                float dist = 0, u = 0, v = 0;
                if (IntersectTriangle(o, d, m.vertices[i0] * s.meshScale, m.vertices[i1] * s.meshScale,
                                      m.vertices[i2] * s.meshScale, dist, u, v)) {
                    if (std::abs(dist - hit.distance) < 1e-2f * std::max(1.0f, hit.distance)) {
                        hit.distance = dist;
                        hit.point = origin + dir * dist;
                    }
                    if (m.uv.size() == m.vertices.size())
                        hit.textureCoord = m.uv[i0] * (1 - u - v) + m.uv[i1] * u + m.uv[i2] * v;
                }
            }
        }
        hit.normal = n;
        return hit;
    }

    std::vector<RaycastHit> Ray(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t mask,
                                bool nearestOnly) {
        std::vector<RaycastHit> out;
        const float len = glm::length(direction);
        if (!(len > 0) || !(maxDistance > 0)) return out;
        Sync(false);
        GiveRayTrees(mask);
        const Vector3 dir = direction / len;
        const float length = std::isfinite(maxDistance) ? maxDistance : FarDistance(origin);
        RayProbe probe;
        probe.layerMask = mask;
        probe.nearestOnly = nearestOnly;
        world.rayTest(ToBt(origin), ToBt(origin + dir * length), probe);
        std::unordered_map<uint64_t, size_t> perCollider;
        for (const RawHit& raw : probe.hits) {
            RaycastHit hit = MakeHit(raw, origin, dir, length);
            auto [it, fresh] = perCollider.try_emplace(raw.at.slot->id, out.size());
            if (fresh) {
                out.push_back(std::move(hit));
            } else if (hit.distance < out[it->second].distance) {
                out[it->second] = std::move(hit);
            }
        }
        SortHits(out);
        return out;
    }

    static void SortHits(std::vector<RaycastHit>& hits) {
        std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
            if (a.distance != b.distance) return a.distance < b.distance;
            return a.collider.Get()->InstanceId() < b.collider.Get()->InstanceId();
        });
    }

    struct SweepProbe final : btCollisionWorld::ConvexResultCallback {
        uint32_t layerMask = 0;
        std::vector<RawHit> hits;
        SweepProbe() {
            m_collisionFilterGroup = GroupQuery;
            m_collisionFilterMask = GroupProxy | GroupRayMesh;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return ConvexResultCallback::needsCollision(proxy) &&
                   InLayerMask(static_cast<const btCollisionObject*>(proxy->m_clientObject), layerMask);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            const int part = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            SlotRef at = Resolve(r.m_hitCollisionObject, part);
            if (!at.slot || (at.slot->rayShape && !at.rayObject)) return m_closestHitFraction;
            RawHit h;
            h.at = at;
            h.fraction = r.m_hitFraction;
            h.point = r.m_hitPointLocal; // world space for sweeps
            h.normal = normalInWorldSpace ? r.m_hitNormalLocal
                                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            h.triangle = at.rayObject ? part : -1;
            hits.push_back(h);
            // Unchanged, so every hit along the sweep arrives, not only the nearest.
            return m_closestHitFraction;
        }
    };

    struct StartProbe final : btCollisionWorld::ContactResultCallback {
        uint32_t layerMask = 0;
        const btCollisionObject* self = nullptr;
        std::vector<SlotRef> hits;
        StartProbe() {
            m_collisionFilterGroup = GroupQuery;
            m_collisionFilterMask = GroupProxy;
        }
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return ContactResultCallback::needsCollision(proxy) &&
                   InLayerMask(static_cast<const btCollisionObject*>(proxy->m_clientObject), layerMask);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            if (cp.getDistance() > 0) return 0;
            const bool selfFirst = w0->getCollisionObject() == self;
            SlotRef at =
                selfFirst ? Resolve(w1->getCollisionObject(), index1) : Resolve(w0->getCollisionObject(), index0);
            if (at.slot) hits.push_back(at);
            return 0;
        }
    };

    std::vector<RaycastHit> Sweep(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                                  uint32_t mask) {
        std::vector<RaycastHit> out;
        const float len = glm::length(direction);
        if (!(len > 0) || !(maxDistance >= 0) || !(radius > 0)) return out;
        Sync(false);
        GiveRayTrees(mask);
        const Vector3 dir = direction / len;
        const float length = std::isfinite(maxDistance) ? maxDistance : FarDistance(origin);
        btSphereShape sphere(radius);
        std::unordered_map<uint64_t, size_t> perCollider;
        auto keep = [&](RaycastHit hit, uint64_t id) {
            auto [it, fresh] = perCollider.try_emplace(id, out.size());
            if (fresh) {
                out.push_back(std::move(hit));
            } else if (hit.distance < out[it->second].distance) {
                out[it->second] = std::move(hit);
            }
        };
        // Colliders the sphere already touches: a sweep starting inside them does not report them.
        btCollisionObject start;
        start.setCollisionShape(&sphere);
        start.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(origin)));
        StartProbe startProbe;
        startProbe.layerMask = mask;
        startProbe.self = &start;
        world.contactTest(&start, startProbe);
        for (const SlotRef& at : startProbe.hits) {
            RaycastHit hit;
            hit.collider = at.slot->ref;
            hit.point = origin;
            hit.normal = -dir;
            keep(std::move(hit), at.slot->id);
        }
        if (length > 0) {
            SweepProbe probe;
            probe.layerMask = mask;
            const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
            const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
            world.convexSweepTest(&sphere, from, to, probe);
            for (const RawHit& raw : probe.hits) {
                RaycastHit hit;
                hit.collider = raw.at.slot->ref;
                hit.distance = raw.fraction * length;
                hit.point = FromBt(raw.point);
                Vector3 n = FromBt(raw.normal);
                if (glm::dot(n, n) > 0) n = glm::normalize(n);
                if (raw.triangle >= 0 && glm::dot(n, dir) > 0) n = -n;
                hit.normal = n;
                hit.triangleIndex = raw.triangle;
                keep(std::move(hit), raw.at.slot->id);
            }
        }
        SortHits(out);
        return out;
    }
};

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld& PhysicsWorld::Of(World& world) { return world.OwnedSystem<PhysicsWorld>(world); }

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>()), world_(world) { world.AddSystem(*this); }

PhysicsWorld::~PhysicsWorld() { world_.RemoveSystem(*this); }

void PhysicsWorld::Run(FrameStage stage) {
    if (stage == FrameStage::PhysicsStep) Step(float(world_.clock().fixedDeltaTime));
}

void PhysicsWorld::ObjectRemoved(Object& object) {
    const Impl::Part part = impl_->PartOf(object);
    if (part == Impl::Part::SceneObject) {
        impl_->Changed(static_cast<SceneObject&>(object), false);
    } else if (part != Impl::Part::Other) {
        try {
            impl_->Changed(static_cast<Component&>(object).sceneObject(), true);
        } catch (const MissingReference&) {
        }
    }
}

void PhysicsWorld::ObjectChanged(SceneObject& object) { impl_->Changed(object, true); }

void PhysicsWorld::VelocityChanged(Rigidbody& body) { impl_->QueueVelocityChange(body); }

void PhysicsWorld::SyncTransforms() { impl_->Sync(false); }

void PhysicsWorld::Step(float deltaTime) {
    if (!(deltaTime > 0)) return;
    impl_->Sync(true);
    impl_->world.stepSimulation(deltaTime, 0);
    impl_->WriteBack();
    impl_->DispatchTriggers();
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask) {
    auto hits = impl_->Ray(origin, direction, maxDistance, layerMask, true);
    if (hits.empty()) return false;
    hit = std::move(hits.front());
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 uint32_t layerMask) {
    return impl_->Ray(origin, direction, maxDistance, layerMask, false);
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                                    float maxDistance, uint32_t layerMask) {
    return impl_->Sweep(origin, radius, direction, maxDistance, layerMask);
}

Vector3 PhysicsWorld::gravity() const { return FromBt(impl_->world.getGravity()); }

void PhysicsWorld::SetGravity(const Vector3& g) {
    impl_->world.setGravity(ToBt(g));
    // Bodies that opted out keep none.
    for (auto& e : impl_->entries) {
        if (e->body && e->rigidbodyRef && !e->rigidbody->useGravity) e->body->setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::IgnoreLayerCollision(int32_t a, int32_t b, bool ignore) { impl_->SetLayersMeet(a, b, !ignore); }

bool PhysicsWorld::GetIgnoreLayerCollision(int32_t a, int32_t b) const {
    Impl::CheckLayer(a);
    Impl::CheckLayer(b);
    return !(impl_->meets[size_t(a)] >> uint32_t(b) & 1u);
}

void PhysicsWorld::ResetLayerCollisions() {
    for (int32_t a = 0; a < 32; ++a) {
        for (int32_t b = a; b < 32; ++b)
            impl_->SetLayersMeet(a, b, true);
    }
}

size_t PhysicsWorld::EntryCount() const { return impl_->entries.size(); }
size_t PhysicsWorld::SharedShapeCount() const { return impl_->shapes.size(); }
size_t PhysicsWorld::OverlapCount() const {
    impl_->DropLeftPairs();
    return impl_->pairs.size();
}

} // namespace Engine
