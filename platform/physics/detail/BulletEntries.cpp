#include "platform/physics/detail/BulletEntries.h"

// Sections, in file order:
//   (top)          the contact probes the trigger pairs use; construction and teardown
//   layers         what each object is to the layer, the layer matrix and settling a change of it
//   building       shapes (shared or from a mesh), entries with their body, own and ray objects, removal
//   sync           pending builds, changed fields and moved transforms in; dynamic bodies written back
//   trigger pairs  the pairs with a trigger that touch after a step

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Mesh.h"

namespace Engine::detail {

namespace {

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

// Whether two convex objects overlap, without the contact points and depth contactPairTest works
// out for them: GJK on the shapes' cores, which touch within the sum of their margins. Nullopt for
// a shape that is not convex (compounds, meshes) or when GJK gives no answer: ask contactPairTest.
std::optional<bool> ConvexOverlap(const btCollisionObject& a, const btCollisionObject& b) {
    const btCollisionShape* sa = a.getCollisionShape();
    const btCollisionShape* sb = b.getCollisionShape();
    if (!sa->isConvex() || !sb->isConvex()) return std::nullopt;
    const auto* ca = static_cast<const btConvexShape*>(sa);
    const auto* cb = static_cast<const btConvexShape*>(sb);
    const btTransform& ta = a.getWorldTransform();
    const btTransform& tb = b.getWorldTransform();
    btGjkEpaSolver2::sResults result;
    if (btGjkEpaSolver2::Distance(ca, ta, cb, tb, tb.getOrigin() - ta.getOrigin(), result))
        return result.distance < ca->getMargin() + cb->getMargin();
    if (result.status == btGjkEpaSolver2::sResults::Penetrating) return true;
    return std::nullopt;
}

} // namespace

BulletEntries::BulletEntries(const Clock& worldClock) : clock(worldClock) {
    meets.fill(~0u);
    layerFilter.meets = &meets;
    world.getPairCache()->setOverlapFilterCallback(&layerFilter);
    world.setGravity(btVector3(0, -9.81f, 0));
    // Only moving objects need fresh bounds each step; code-moved ones are refreshed as they are synced.
    world.setForceUpdateAllAabbs(false);
    // No body sweeps (none sets a motion threshold), so bounds need not stretch over each step's
    // predicted motion; bounds a query or a trigger needs are refreshed after the step instead.
    world.getDispatchInfo().m_useContinuous = false;
}

BulletEntries::~BulletEntries() {
    while (!entries.empty())
        RemoveEntry(*entries.back());
    for (auto& r : velocityChanges) {
        if (r) r->velocityQueued_ = false;
    }
}

// ------------------------------------------------------------ layers

BulletEntries::Part BulletEntries::PartOf(const Object& object) {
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

void BulletEntries::CheckLayer(int32_t layer) {
    if (layer < 0 || layer > 31) throw std::out_of_range("layer " + std::to_string(layer) + " is outside 0..31");
}

void BulletEntries::SetLayersMeet(int32_t a, int32_t b, bool meet) {
    CheckLayer(a);
    CheckLayer(b);
    const uint32_t ba = 1u << uint32_t(a), bb = 1u << uint32_t(b);
    if (((meets[size_t(a)] & bb) != 0) == meet) return;
    meets[size_t(a)] ^= bb;
    if (a != b) meets[size_t(b)] ^= ba;
    aloneLayers = AloneLayers(meets);
    layersToSettle |= ba | bb;
    if (meet) layersToPair |= ba | bb;
}

void BulletEntries::SettleLayers() {
    struct Drop final : btOverlapCallback {
        const std::array<uint32_t, 32>* meets = nullptr;
        bool processOverlap(btBroadphasePair& pair) override { return !Meet(*meets, pair.m_pProxy0, pair.m_pProxy1); }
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

// ------------------------------------------------------------ building

void BulletEntries::Share(Slot& slot, const detail::ShapeCache::Key& key) {
    slot.shape = &shapes.Acquire(key);
    slot.shared = true;
    slot.sharedKey = key;
}

void BulletEntries::MakeShape(Collider& c, Part part, const Vector3& scale, Slot& slot) {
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

void BulletEntries::MakeMeshShapes(MeshCollider& c, const Vector3& scale, Slot& slot) {
    const auto& mesh = c.mesh();
    if (!mesh || mesh->vertices.empty() || mesh->TriangleCount() == 0) return;
    // Shapes built elsewhere (a worker) for this mesh at this scale are swapped in as they are.
    std::shared_ptr<const MeshColliderShapes> shapes = c.prebuiltShapes();
    if (!shapes || shapes->mesh() != mesh ||
        glm::any(glm::greaterThan(glm::abs(shapes->scale() - scale), Vector3(1e-6f) * glm::abs(scale)))) {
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
            // A piece rescaled every frame (a snap's swell) is rebuilt every frame: its hull comes
            // from the shapes it had, and the tree waits for a ray, which rarely comes in between.
            const MeshColliderShapes* hullFrom = nullptr;
            for (const auto& had : rescaling) {
                if (had->mesh() == mesh) hullFrom = had.get();
            }
            try {
                shapes = MeshColliderShapes::Build(mesh, scale, MeshColliderShapes::RayTree::WhenAsked, hullFrom);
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

void BulletEntries::Build(SceneObject& object) {
    if (!object.activeInHierarchy() || object.IsDestroyed()) return;
    Entry& e = entryPool.Take();
    e.owner = this;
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
            // Asleep, as Bullet keeps its static bodies: its step then leaves the bounds alone, and
            // whatever moves the object (code, the body it rides on) refreshes them itself.
            own.setActivationState(ISLAND_SLEEPING);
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
            ray.setActivationState(ISLAND_SLEEPING);
            world.addCollisionObject(&ray, GroupRayMesh, MaskRayMesh);
            if (s.rayWaiting) raysWaiting.emplace_back(&e, i);
        }
        e.hasTrigger = e.hasTrigger || s.trigger;
        e.hasFollowers = e.hasFollowers || (e.body && (s.own || s.rayObject));
    }
    if (e.hasTrigger) {
        ++triggerEntries;
        ++triggersOnLayer[size_t(std::clamp(e.layer, 0, 31))];
    }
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
        bodyWatches.push_back({e.rigidbody, KeyOf(*e.rigidbody, float(clock.fixedDeltaTime)), &e});
    }
    if (e.dynamic && e.rigidbody->pendingVelocityChange_ != Vector3(0, 0, 0)) QueueVelocityChange(*e.rigidbody);
}

void BulletEntries::BuildBody(Entry& e, const btTransform& pose) {
    Rigidbody& rb = *e.rigidbody;
    const float dt = float(clock.fixedDeltaTime);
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
    // A body keeps its spin between contacts, with no gyroscopic torque: the implicit solve of that
    // torque was a tenth of every step while thousands of flat chips tumble.
    body.setFlags(body.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    if (!rb.useGravity) body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    world.addRigidBody(&body, ProxyGroup(e.layer, !anySolid), MaskProxy);
    if (!rb.useGravity) body.setGravity(btVector3(0, 0, 0));
    rb.body_ = &body;
}

void BulletEntries::RemoveEntry(Entry& e) {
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
    if (e.raysMoved) std::erase(raysMoved, &e);
    if (e.hasTrigger) {
        --triggerEntries;
        --triggersOnLayer[size_t(std::clamp(e.layer, 0, 31))];
    }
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

void BulletEntries::Recycle(Entry& e) {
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
    e.dynamic = e.hasTrigger = e.hasFollowers = e.moved = e.rebuild = e.raysMoved = false;
    entryPool.Give(e);
}

void BulletEntries::QueueVelocityChange(Rigidbody& rb) {
    if (rb.velocityQueued_) return;
    rb.velocityQueued_ = true;
    velocityChanges.emplace_back(&rb);
}

// ------------------------------------------------------------ sync

void BulletEntries::PlaceFollowers(Entry& e, const btTransform& pose) {
    bool rays = false;
    for (auto& s : e.slots) {
        const btTransform at = pose * s.offset;
        if (s.own) {
            s.own->setWorldTransform(at);
            world.updateSingleAabb(&*s.own);
        }
        if (s.rayObject) {
            s.rayObject->setWorldTransform(at);
            rays = true;
        }
    }
    // Only queries meet the ray objects: their bounds wait for the next one.
    if (rays && !e.raysMoved) {
        e.raysMoved = true;
        raysMoved.push_back(&e);
    }
}

void BulletEntries::ListRebuild(Entry* e) {
    if (e->rebuild) return;
    e->rebuild = true;
    rebuilds.push_back(e);
}

void BulletEntries::Sync(bool beforeStep) {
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
    if (beforeStep || fieldHolds == 0 || !fieldsCheckedInHold) {
        CheckFields();
        fieldsCheckedInHold = fieldHolds > 0;
    }
    for (Entry* e : moved) {
        if (e && e->transform->lossyScale() != e->scale) ListRebuild(e);
    }
    if (!rebuilds.empty()) {
        // In entry order, so the Bullet world sees the same sequence as a walk over every entry.
        std::sort(rebuilds.begin(), rebuilds.end(), ByIndex);
        for (Entry* e : rebuilds) {
            SceneObject& object = *e->object;
            for (const Slot& s : e->slots) {
                if (s.meshShapes) rescaling.push_back(s.meshShapes);
            }
            RemoveEntry(*e);
            Build(object);
            rescaling.clear();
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

void BulletEntries::CheckFields() {
    const float dt = float(clock.fixedDeltaTime);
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
}

void BulletEntries::PlaceMoved(Entry& e) {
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
    PlaceFollowers(e, pose);
}

uint32_t BulletEntries::TriggerReach() const {
    uint32_t reach = 0;
    if (triggerEntries == 0) return reach;
    for (size_t layer = 0; layer < 32; ++layer) {
        if (triggersOnLayer[layer]) reach |= meets[layer];
    }
    return reach;
}

bool BulletEntries::AloneTreeReaches(uint32_t mask, uint64_t layerChanges) {
    if (broadphase.AloneCount() == 0) {
        aloneTreeLayers = 0;
        layerChangesSeen = layerChanges;
        return false;
    }
    if (layerChanges != layerChangesSeen) {
        // Queries match an object by the layer it stands on now, not the one it was built on.
        for (const Entry* e : entries) {
            if (!e->ref) continue;
            const int32_t layer = e->object->layer();
            if (layer >= 0 && layer < 32) aloneTreeLayers |= 1u << uint32_t(layer);
        }
        layerChangesSeen = layerChanges;
    }
    return (mask & aloneTreeLayers) != 0;
}

void BulletEntries::FreshenBounds(uint32_t mask) {
    for (Entry* e : raysMoved) {
        e->raysMoved = false;
        for (Slot& s : e->slots) {
            if (s.rayObject) world.updateSingleAabb(&*s.rayObject);
        }
    }
    raysMoved.clear();
    const uint32_t layers = staleLayers & mask;
    if (!layers) return;
    for (Entry* e : entries) {
        if (e->dynamic && (layers & LayerBit(e->layer)) && e->body->isActive()) world.updateSingleAabb(&*e->body);
    }
    staleLayers &= ~layers;
}

void BulletEntries::WriteBack() {
    // Trigger pairs are looked up in the broadphase; chips and whatever else meets no trigger keep
    // the bounds the step gave them, which its next round refreshes anyway.
    const uint32_t reach = TriggerReach();
    uint32_t stale = 0;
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
        if (e.hasFollowers) PlaceFollowers(e, pose);
        const uint32_t bit = LayerBit(e.layer);
        if (reach & bit) {
            world.updateSingleAabb(&*e.body);
        } else {
            stale |= bit;
        }
    }
    staleLayers = stale;
}

// ------------------------------------------------------------ trigger pairs

void BulletEntries::CollectPairs(std::vector<Pair>& out) {
    if (triggerEntries == 0) return;
    // The bodies the step moved that may meet a trigger are already where they ended (WriteBack).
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
            // A station's volume ignores the chips: their tree is not looked through for it.
            if (meets[size_t(ProxyLayer(object->getBroadphaseHandle()))] & aloneLayers) {
                broadphase.aabbTest(lo, hi, candidates);
            } else {
                broadphase.aabbTestShared(lo, hi, candidates);
            }
            for (const btCollisionObject* other : candidates.found) {
                if (other == object || other->getUserPointer() == &e) continue;
                if (!Meet(meets, object->getBroadphaseHandle(), other->getBroadphaseHandle())) continue;
                probe.self = object;
                probe.touching.clear();
                // Two convex shapes (a station's box and a piece's hull) touch as wholes: no child.
                if (const std::optional<bool> overlap = ConvexOverlap(*object, *other)) {
                    if (*overlap) probe.touching.emplace_back(-1, -1);
                } else {
                    world.contactPairTest(const_cast<btCollisionObject*>(object), const_cast<btCollisionObject*>(other),
                                          probe);
                }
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

} // namespace Engine::detail
