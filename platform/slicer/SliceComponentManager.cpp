#include "platform/slicer/SliceComponentManager.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/slicer/MeshSlicer.h"
#include "platform/slicer/SlicedMeshes.h"
#include "platform/slicer/detail/SliceWork.h"

namespace Engine {

namespace {

bool IsPrimitive(const Collider& c) {
    return dynamic_cast<const BoxCollider*>(&c) || dynamic_cast<const SphereCollider*>(&c) ||
           dynamic_cast<const CapsuleCollider*>(&c);
}

// A mesh collider reading the filter's mesh follows the cut; one with a mesh of its own keeps it.
bool FollowsFilter(const Collider& c, const Mesh* filterMesh) {
    // A mesh collider without a mesh of its own counts as following the filter too.
    if (auto* m = dynamic_cast<const MeshCollider*>(&c)) return !m->sharedMesh || m->sharedMesh.Get() == filterMesh;
    return IsPrimitive(c);
}

// Moves the eight corners of the local box to world space and asks for at least one strictly on
// each side. With x from 0 to 2 and a plane at x = 1 the distances are -1 and 1, so it crosses; at
// x = 2 they are -2 and 0, so it only touches and does not. The box can cross where the mesh
// inside it does not, so a pass here does not promise a cut.
bool Crosses(const Plane& plane, const Bounds& local, const glm::mat4& toWorld) {
    const Vector3 lo = local.min, hi = local.max;
    bool below = false, above = false;
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose max or min per axis: i = 5 gives hi.x, lo.y, hi.z.
        const Vector3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        const float d = plane.GetDistanceToPoint(Vector3(toWorld * Vector4(corner, 1)));
        below = below || d < 0;
        above = above || d > 0;
    }
    return below && above;
}

std::vector<Ref<Collider>> CollidersOf(SceneObject& o) { return o.GetComponents<Collider>(); }

} // namespace

SliceComponentManager::SliceComponentManager(SceneObject& object, const Plane& worldPlane,
                                             std::vector<Ref<Collider>> colliders)
    : object_(&object), plane_(worldPlane), colliders_(std::move(colliders)) {}

// Skips filters with no mesh or no vertices, and gives an empty list once the object is gone.
// CopyOut keeps this order for the work's meshes.
std::vector<SliceComponentManager::FilterAt> SliceComponentManager::Filters() const {
    std::vector<FilterAt> out;
    if (!object_) return out;
    for (auto& f : object_->GetComponentsInSubtree<MeshFilter>()) {
        const Mesh* m = f->mesh.Get();
        if (m && m->vertexCount() > 0) out.push_back({f, PathOf(f->sceneObject()), m->name()});
    }
    return out;
}

// Climbs from `o` to the sliced object, so the indices come out deepest first and are reversed at
// the end. Child 2 of the root's child 0 is collected as 2, 0 and returned as {0, 2}; the sliced
// object itself gives an empty path.
SliceComponentManager::Path SliceComponentManager::PathOf(const SceneObject& o) const {
    Path path;
    for (const Transform* t = &o.transform(); t != &object_->transform(); t = t->parent()) {
        // SIZE_MAX marks a place outside the sliced object. CopyOut tests for it, and Resolve
        // would answer null, since no child count exceeds it.
        if (!t) return {SIZE_MAX}; // not below the sliced object
        path.push_back(t->GetSiblingIndex());
    }
    std::reverse(path.begin(), path.end());
    return path;
}

// Follows a path from any root, the copy's in Apply. An empty path gives the root, and an index
// past the children gives null.
SceneObject* SliceComponentManager::Resolve(SceneObject& root, const Path& path) {
    Transform* t = &root.transform();
    for (size_t i : path) {
        if (i >= t->childCount()) return nullptr;
        t = &t->GetChild(i);
    }
    return &t->sceneObject();
}

bool SliceComponentManager::CanCut(std::string* reason) const {
    auto refuse = [reason](std::string why) {
        if (reason) *reason = std::move(why);
        return false;
    };
    if (!object_ || !object_->activeInHierarchy()) return refuse("the object is gone or inactive");
    if (object_->GetComponentInSubtree<SkinnedMeshRenderer>())
        return refuse("'" + object_->name() + "' has a skinned mesh renderer");
    const auto filters = Filters();
    if (filters.empty()) return refuse("'" + object_->name() + "' has no mesh to cut");
    size_t triangles = 0;
    bool crossed = false;
    for (const FilterAt& f : filters) {
        const Mesh& m = *f.filter->mesh;
        for (int32_t s = 0; s < m.subMeshCount(); ++s)
            triangles += m.GetTriangles(s).size() / 3;
        crossed = crossed || Crosses(plane_, m.bounds(), f.filter->transform().localToWorldMatrix());
    }
    if (triangles > MeshSlicer::MaxTriangles)
        return refuse("'" + object_->name() + "' has " + std::to_string(triangles) + " triangles, more than " +
                      std::to_string(MeshSlicer::MaxTriangles));
    if (!crossed) return refuse("the plane crosses none of the meshes of '" + object_->name() + "'");
    return true;
}

// Const, yet it replaces the mutable records Apply reads, so a second call before Apply would
// leave the first work without its match.
std::shared_ptr<detail::SliceWork> SliceComponentManager::CopyOut(const CapOptions& cap) const {
    auto work = std::make_shared<detail::SliceWork>();
    work->cap = cap;
    cutFilters_ = Filters();
    for (const FilterAt& f : cutFilters_) {
        auto& part = work->meshes.emplace_back();
        part.source = f.filter->mesh->ShareGeometry(); // copied on the worker
        // The worker sees only local vertices, so the plane is brought to them here, while the
        // transform may still be read.
        part.localPlane = plane_.Transformed(f.filter->transform().worldToLocalMatrix());
        part.name = f.meshName;
    }
    cutColliders_.clear();
    for (const Ref<Collider>& c : colliders_) {
        if (!c || c->IsDestroyed()) continue;
        SceneObject& o = c->sceneObject();
        ColliderAt at{c, PathOf(o)};
        if (!at.path.empty() && at.path.front() == SIZE_MAX) continue;
        const auto all = CollidersOf(o);
        // An object can hold several colliders, so the path alone does not identify one; its
        // position among them finds the twin on the copy.
        at.index = size_t(std::find(all.begin(), all.end(), c) - all.begin());
        for (size_t i = 0; i < cutFilters_.size(); ++i) {
            if (&cutFilters_[i].filter->sceneObject() == &o) at.mesh = int(i);
        }
        // Only a collider whose own object has a cut filter and whose shape comes from that mesh
        // is refitted. The others get -1 and stay as they are on both parts.
        if (at.mesh >= 0 && FollowsFilter(*c, cutFilters_[size_t(at.mesh)].filter->mesh.Get())) {
            // Shapes are built once per mesh: two colliders on one object share a single entry.
            const bool listed = std::any_of(work->shapes.begin(), work->shapes.end(),
                                            [&](const auto& s) { return s.mesh == size_t(at.mesh); });
            if (!listed) work->shapes.push_back({size_t(at.mesh), o.transform().lossyScale(), nullptr, nullptr});
        } else {
            at.mesh = -1;
        }
        cutColliders_.push_back(std::move(at));
    }
    return work;
}

namespace {

// The cut mesh in place on one part's filter, with the cut-face material on the cap sub-mesh.
Ref<Mesh> Place(MeshFilter& filter, std::unique_ptr<Mesh> mesh, const Ref<Material>& cutMaterial) {
    // The cap is the last sub-mesh, so `base` is both the number of sub-meshes before it and the
    // material slot it needs: 3 sub-meshes give 2.
    const size_t base = size_t(mesh->subMeshCount() - 1);
    SceneObject& o = filter.sceneObject();
    Ref<SlicedMeshes> owner = o.GetComponent<SlicedMeshes>();
    if (!owner) owner = Ref<SlicedMeshes>(&o.AddComponent<SlicedMeshes>());
    Mesh& kept = owner->Keep(filter.InstanceId(), std::move(mesh));
    filter.mesh = Ref<Mesh>(&kept);
    if (Ref<MeshRenderer> r = o.GetComponent<MeshRenderer>()) {
        auto& mats = r->sharedMaterials;
        // The list is padded with its last material, or trimmed, to exactly `base` entries so that
        // the cut material lands on the cap. With base 2, {A} becomes {A, A} and then {A, A, cut}.
        // Without a cut material the first one is used again.
        if (base > 0 && !mats.empty()) {
            const Ref<Material> last = mats.back();
            mats.resize(base, last);
        }
        mats.push_back(cutMaterial ? cutMaterial : (mats.empty() ? Ref<Material>() : mats.front()));
    }
    return Ref<Mesh>(&kept);
}

void Empty(MeshFilter& filter, const std::string& name) {
    auto none = std::make_unique<Mesh>(name);
    SliceMesh{}.MoveTo(*none);
    Place(filter, std::move(none), {});
}

// Gives a collider of a cut part the shapes of its new mesh; a box, sphere or capsule becomes a
// mesh collider (hull for overlaps, triangles for rays with texture coordinates).
void Fit(Collider& c, const std::shared_ptr<const MeshColliderShapes>& shapes, const Ref<Mesh>& mesh) {
    MeshCollider* target = dynamic_cast<MeshCollider*>(&c);
    if (!target) {
        SceneObject& o = c.sceneObject();
        const bool trigger = c.isTrigger, enabled = c.enabled();
        o.world().DestroyNow(c);
        target = &o.AddComponent<MeshCollider>();
        target->isTrigger = trigger;
        target->SetEnabled(enabled);
    }
    if (shapes) {
        target->SetMesh(shapes, mesh);
    } else {
        target->sharedMesh = mesh;
        target->SetMesh(CollisionMesh{});
    }
}

} // namespace

SliceResult SliceComponentManager::Apply(detail::SliceWork& work, const Ref<Material>& cutMaterial) {
    SliceResult result;
    if (!object_) return result;
    SceneObject& original = *object_;
    Transform& t = original.transform();
    SceneObject& copy = original.world().Instantiate(original, t.parent());
    copy.transform().SetLocalPosition(t.localPosition());
    copy.transform().SetLocalRotation(t.localRotation());
    copy.transform().SetLocalScale(t.localScale());
    copy.SetName(original.name());

    // Every pair first: replacing a collider changes the order of its object's colliders.
    struct Pair {
        Collider* negative = nullptr;
        Collider* positive = nullptr;
        int mesh = -1;
    };
    std::vector<Pair> pairs;
    for (const ColliderAt& at : cutColliders_) {
        Pair p{at.collider.Get(), nullptr, at.mesh};
        if (SceneObject* o = Resolve(copy, at.path)) {
            auto all = CollidersOf(*o);
            if (at.index < all.size()) p.positive = all[at.index].Get();
        }
        pairs.push_back(p);
    }

    std::vector<Ref<Mesh>> negative(work.meshes.size()), positive(work.meshes.size());
    for (size_t i = 0; i < work.meshes.size() && i < cutFilters_.size(); ++i) {
        auto& part = work.meshes[i];
        const FilterAt& at = cutFilters_[i];
        MeshSliceResult entry;
        entry.status = part.outcome.status;
        entry.negative = at.filter;
        if (SceneObject* o = Resolve(copy, at.path)) entry.positive = o->GetComponent<MeshFilter>();
        const std::string& name = at.meshName;
        if (entry.negative && entry.positive) {
            if (part.outcome.Cut()) {
                negative[i] = Place(*entry.negative, std::move(part.negativeMesh), cutMaterial);
                positive[i] = Place(*entry.positive, std::move(part.positiveMesh), cutMaterial);
            } else if (part.wholeOnPositive) {
                Empty(*entry.negative, name);
            } else {
                Empty(*entry.positive, name);
            }
        }
        result.meshes.push_back(entry);
    }

    for (const Pair& p : pairs) {
        if (p.mesh < 0) continue;
        const auto& part = work.meshes[size_t(p.mesh)];
        if (part.outcome.Cut()) {
            const auto shapes = std::find_if(work.shapes.begin(), work.shapes.end(),
                                             [&](const auto& s) { return s.mesh == size_t(p.mesh); });
            if (shapes == work.shapes.end()) continue;
            if (p.negative) Fit(*p.negative, shapes->negative, negative[size_t(p.mesh)]);
            if (p.positive) Fit(*p.positive, shapes->positive, positive[size_t(p.mesh)]);
        } else {
            // The part that lost this mesh loses its colliders too.
            Collider* gone = part.wholeOnPositive ? p.negative : p.positive;
            if (gone) gone->SetEnabled(false);
        }
    }

    result.sliced = true;
    result.negative = object_;
    result.positive = Ref<SceneObject>(&copy);
    return result;
}

} // namespace Engine
