// A node of the scene graph: name, tag, layer, active flag, one Transform and its
// ordered components. Owned by the World; code holds it through Ref. Depends on
// Component and Transform; its source reaches World and the component registry.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"

namespace Engine {

class Scene;
struct ComponentInfo;

class SceneObject final : public Object {
public:
    // Made by its World only (World::CreateObject), which owns it for its whole life.
    SceneObject(World& world, std::string name);
    ~SceneObject() override;

    World& world() const { return *world_; }

    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int32_t layer() const { return layer_; }
    void SetLayer(int32_t layer);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() const { return *transform_; }
    // Dereferences without a check: scene_ starts null and must be set before this is called.
    Scene& scene() const { return *scene_; }

    template <class T, class... Args> T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        c->callbacks_ = ComponentCallbacks<T>();
        Attach(std::move(c));
        return ref;
    }
    Component& AddComponent(const ComponentInfo& info);

    template <class T> Ref<T> GetComponent() const {
        for (auto& c : components_) {
            if (c->IsDestroyed()) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) return Ref<T>(t);
        }
        return {};
    }
    template <class T> std::vector<Ref<T>> GetComponents() const {
        std::vector<Ref<T>> out;
        for (auto& c : components_) {
            if (c->IsDestroyed()) continue;
            if (auto* t = dynamic_cast<T*>(c.get())) out.emplace_back(t);
        }
        return out;
    }
    // Self first, then depth-first in child order.
    template <class T> std::vector<Ref<T>> GetComponentsInSubtree(bool includeInactive = false) const {
        std::vector<Ref<T>> out;
        CollectInSubtree<T>(out, includeInactive);
        return out;
    }
    template <class T> Ref<T> GetComponentInSubtree(bool includeInactive = false) const {
        auto all = GetComponentsInSubtree<T>(includeInactive);
        return all.empty() ? Ref<T>() : all.front();
    }
    template <class T> Ref<T> GetComponentInParents() const;

    // Every component, the Transform first.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend class detail::ObjectStore;
    friend class detail::TypeIndex;
    friend class Component;
    friend class Transform;

    void Attach(std::unique_ptr<Component> c);
    size_t ChildCount() const;
    SceneObject& ChildObject(size_t index) const;
    SceneObject* ParentObject() const;
    template <class T> void CollectInSubtree(std::vector<Ref<T>>& out, bool includeInactive) const;

    std::string tag_ = "Untagged";
    int32_t layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroying_ = false;
    World* world_;
    // Points into components_, which owns the Transform; growth of that vector moves the
    // unique_ptr, not the Transform, so the pointer stays valid.
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    size_t worldIndex_ = SIZE_MAX;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T> void SceneObject::CollectInSubtree(std::vector<Ref<T>>& out, bool includeInactive) const {
    if (destroying_ || (!includeInactive && !activeInHierarchy_)) return;
    for (auto& c : components_) {
        if (c->destroying_) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) out.emplace_back(t);
    }
    for (size_t i = 0, n = ChildCount(); i < n; ++i)
        ChildObject(i).CollectInSubtree<T>(out, includeInactive);
}

template <class T> Ref<T> SceneObject::GetComponentInParents() const {
    for (const SceneObject* o = this; o; o = o->ParentObject()) {
        if (auto r = o->GetComponent<T>()) return r;
    }
    return {};
}

template <class T> Ref<T> Component::GetComponent() const { return sceneObject().GetComponent<T>(); }
template <class T> std::vector<Ref<T>> Component::GetComponents() const { return sceneObject().GetComponents<T>(); }

} // namespace Engine

// Most users of a scene object move it too.
#include "platform/core/Transform.h"
