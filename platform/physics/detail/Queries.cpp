#include "platform/physics/detail/Queries.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/core/World.h"
#include "platform/physics/detail/BulletEntries.h"

namespace Engine::detail {

namespace {

using Slot = BulletEntries::Slot;
using SlotRef = BulletEntries::SlotRef;
using Entry = BulletEntries::Entry;
constexpr auto& Resolve = BulletEntries::Resolve;
constexpr auto& InLayerMask = BulletEntries::InLayerMask;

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
    constexpr float Slack = 1e-4f;
    return u >= -Slack && v >= -Slack && u + v <= 1 + Slack;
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

// Colliders a sphere touches where it stands.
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
        SlotRef at = selfFirst ? Resolve(w1->getCollisionObject(), index1) : Resolve(w0->getCollisionObject(), index0);
        if (at.slot) hits.push_back(at);
        return 0;
    }
};

// A ray hit as the caller sees it: the distance along the ray and, on a mesh, the triangle, its
// texture coordinate and the exact distance to it.
RaycastHit MakeHit(const RawHit& raw, const Vector3& origin, const Vector3& dir, float length) {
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
            const size_t i0 = size_t(m.triangles[t]), i1 = size_t(m.triangles[t + 1]), i2 = size_t(m.triangles[t + 2]);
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

// By distance, ties by collider id, so equal queries answer alike.
void SortHits(std::vector<RaycastHit>& hits) {
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider.Get()->InstanceId() < b.collider.Get()->InstanceId();
    });
}

// The nearest hit of each collider, in the order the colliders were first hit.
class NearestPerCollider {
public:
    explicit NearestPerCollider(std::vector<RaycastHit>& out) : out_(out) {}
    void Keep(RaycastHit hit, uint64_t colliderId) {
        const size_t at = IndexOf(colliderId);
        if (at == out_.size()) {
            out_.push_back(std::move(hit));
        } else if (hit.distance < out_[at].distance) {
            out_[at] = std::move(hit);
        }
    }

private:
    // Most queries meet a handful of colliders: a look along the ids, and a map only past that.
    static constexpr size_t Few = 16;
    size_t IndexOf(uint64_t colliderId) {
        if (index_.empty()) {
            for (size_t i = 0; i < ids_.size(); ++i) {
                if (ids_[i] == colliderId) return i;
            }
            ids_.push_back(colliderId);
            if (ids_.size() > Few) {
                for (size_t i = 0; i < ids_.size(); ++i)
                    index_.emplace(ids_[i], i);
            }
            return ids_.size() - 1;
        }
        return index_.try_emplace(colliderId, index_.size()).first->second;
    }

    std::vector<RaycastHit>& out_;
    std::vector<uint64_t> ids_;
    std::unordered_map<uint64_t, size_t> index_;
};

// Leaves the alone tree (chips) out of the broadphase walks while it lives, when the query's mask
// takes none of its objects: they would each be refused by the layer test anyway.
class AloneOut {
public:
    AloneOut(BulletEntries& entries, uint32_t mask, uint64_t layerChanges) : broadphase_(entries.broadphase) {
        broadphase_.LeaveAloneOut(!entries.AloneTreeReaches(mask, layerChanges));
    }
    ~AloneOut() { broadphase_.LeaveAloneOut(false); }
    AloneOut(const AloneOut&) = delete;
    AloneOut& operator=(const AloneOut&) = delete;

private:
    SplitBroadphase& broadphase_;
};

} // namespace

// The bounds the waiting objects carried are the tree's own, so the broadphase sees no change;
// objects the mask leaves out wait on.
void Queries::GiveRayTrees(uint32_t mask) {
    std::erase_if(entries_.raysWaiting, [mask](const std::pair<Entry*, size_t>& w) {
        Slot& s = w.first->slots[w.second];
        if (!InLayerMask(&*s.rayObject, mask)) return false;
        s.rayShape = s.meshShapes->rayShape();
        s.rayObject->setCollisionShape(s.rayShape);
        s.rayWaiting = false;
        return true;
    });
}

float Queries::FarDistance(const Vector3& origin) const {
    btVector3 lo, hi;
    entries_.broadphase.getBroadphaseAabb(lo, hi);
    float far = 1;
    for (int k = 0; k < 8; ++k) {
        const Vector3 corner{(k & 1) ? hi.x() : lo.x(), (k & 2) ? hi.y() : lo.y(), (k & 4) ? hi.z() : lo.z()};
        far = std::max(far, glm::length(corner - origin) + 1);
    }
    return std::isfinite(far) ? far : 1e6f;
}

std::vector<RaycastHit> Queries::Ray(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t mask,
                                     bool nearestOnly) {
    std::vector<RaycastHit> out;
    const float len = glm::length(direction);
    if (!(len > 0) || !(maxDistance > 0)) return out;
    entries_.Sync(false);
    entries_.FreshenBounds(mask);
    GiveRayTrees(mask);
    const Vector3 dir = direction / len;
    const float length = std::isfinite(maxDistance) ? maxDistance : FarDistance(origin);
    RayProbe probe;
    probe.layerMask = mask;
    probe.nearestOnly = nearestOnly;
    const AloneOut aloneOut(entries_, mask, world_.layerChanges());
    entries_.world.rayTest(ToBt(origin), ToBt(origin + dir * length), probe);
    NearestPerCollider nearest(out);
    for (const RawHit& raw : probe.hits)
        nearest.Keep(MakeHit(raw, origin, dir, length), raw.at.slot->id);
    SortHits(out);
    return out;
}

std::vector<RaycastHit> Queries::Sweep(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                                       uint32_t mask) {
    std::vector<RaycastHit> out;
    const float len = glm::length(direction);
    if (!(len > 0) || !(maxDistance >= 0) || !(radius > 0)) return out;
    entries_.Sync(false);
    entries_.FreshenBounds(mask);
    GiveRayTrees(mask);
    const Vector3 dir = direction / len;
    const float length = std::isfinite(maxDistance) ? maxDistance : FarDistance(origin);
    btSphereShape sphere(radius);
    NearestPerCollider nearest(out);
    const AloneOut aloneOut(entries_, mask, world_.layerChanges());
    // Colliders the sphere already touches: a sweep starting inside them does not report them.
    btCollisionObject start;
    start.setCollisionShape(&sphere);
    start.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(origin)));
    StartProbe startProbe;
    startProbe.layerMask = mask;
    startProbe.self = &start;
    entries_.world.contactTest(&start, startProbe);
    for (const SlotRef& at : startProbe.hits) {
        RaycastHit hit;
        hit.collider = at.slot->ref;
        hit.point = origin;
        hit.normal = -dir;
        nearest.Keep(std::move(hit), at.slot->id);
    }
    if (length > 0) {
        SweepProbe probe;
        probe.layerMask = mask;
        const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
        const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
        entries_.world.convexSweepTest(&sphere, from, to, probe);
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
            nearest.Keep(std::move(hit), raw.at.slot->id);
        }
    }
    SortHits(out);
    return out;
}

} // namespace Engine::detail
