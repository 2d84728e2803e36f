// The slicer's manager for scene objects without skinned meshes, made from (object, world plane,
// colliders): it decides whether the object can be cut, shares the meshes of every mesh filter on
// the object and its active descendants out for the cut, and puts the parts in place: the object
// keeps the negative part, a copy under the same parent gets the positive one, and the colliders
// of both are given shapes that fit their own new meshes. Main thread only, but for the copied-out
// work. Depends on platform/core, render (MeshFilter, MeshRenderer, Material), physics and SliceWork.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Plane.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/slicer/CapOptions.h"
#include "platform/slicer/SliceResult.h"

namespace Engine {

namespace detail {
struct SliceWork;
}

class SliceComponentManager {
public:
    SliceComponentManager(SceneObject& object, const Plane& worldPlane, std::vector<Ref<Collider>> colliders);
    virtual ~SliceComponentManager() = default;

    // False, with the reason, for an object gone or inactive, one with a skinned mesh renderer, none
    // with a mesh, more triangles than the slicer takes, or a plane that crosses none of its meshes'
    // world bounds.
    virtual bool CanCut(std::string* reason = nullptr) const;

    // The meshes (shared, for the worker to copy) with their local planes, and which collider shapes to build.
    std::shared_ptr<detail::SliceWork> CopyOut(const CapOptions& cap) const;
    // Makes the positive copy and swaps meshes, materials and collider shapes in. `cutMaterial`
    // draws the cap, the renderer's last sub-mesh.
    SliceResult Apply(detail::SliceWork& work, const Ref<Material>& cutMaterial);

    const Ref<SceneObject>& object() const { return object_; }
    const Plane& plane() const { return plane_; }

private:
    // Where a filter or collider sits: child indices from the sliced object down.
    using Path = std::vector<size_t>;
    struct FilterAt {
        Ref<MeshFilter> filter;
        Path path;
        std::string meshName;
    };
    struct ColliderAt {
        Ref<Collider> collider;
        Path path;
        size_t index = 0; // among the colliders of its object
        int mesh = -1;    // the cut mesh of its object, -1 for none
    };

    std::vector<FilterAt> Filters() const;
    Path PathOf(const SceneObject& o) const;
    static SceneObject* Resolve(SceneObject& root, const Path& path);

    Ref<SceneObject> object_;
    Plane plane_;
    std::vector<Ref<Collider>> colliders_;
    // Filled by CopyOut for Apply, in the order of the work's meshes.
    mutable std::vector<FilterAt> cutFilters_;
    mutable std::vector<ColliderAt> cutColliders_;
};

} // namespace Engine
