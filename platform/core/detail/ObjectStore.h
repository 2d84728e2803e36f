// The world's object store: every scene object and registered component in creation order, the
// per-frame callback lists that let a pass visit only the components with that callback, and the
// graveyard where removed ones wait for the end of the frame. Emptied places stay until Compact
// closes them. Depends on Component and SceneObject.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/SceneObject.h"

namespace Engine::detail {

class ObjectStore {
public:
    ObjectStore();
    ~ObjectStore();
    ObjectStore(const ObjectStore&) = delete;
    ObjectStore& operator=(const ObjectStore&) = delete;

    // Takes a new object, last in creation order.
    SceneObject& Add(std::unique_ptr<SceneObject> object);
    // A component that joined an object: listed for its per-frame callbacks and counted.
    void Register(Component& component);
    // Its place empties; no callback pass reaches it any more.
    void Unregister(Component& component);
    // An object's place empties; the object waits in the graveyard.
    void Retire(SceneObject& object);
    // Freed at the end of the frame.
    void Bury(std::unique_ptr<Object> object) { graveyard_.push_back(std::move(object)); }
    void EmptyGraveyard() { graveyard_.clear(); }
    // Closes the emptied places once they are a quarter of all, renumbering what is left in the
    // same order; false when it waited.
    bool Compact();
    // Frees everything, without callbacks: the world is going away (and marked it all destroyed).
    void Clear();

    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
    // Creation order; null where one left, until Compact.
    const std::vector<Component*>& components() const { return components_; }
    Component* ComponentAt(size_t index) const { return components_[index]; }
    // The places of components whose type has per-frame callback `bit`, in order.
    const std::vector<size_t>& Callees(int bit) const { return callees_[size_t(bit)]; }
    // Live components per callback bit, to skip empty passes.
    size_t CallbackUsers(int bit) const { return callbackUsers_[bit]; }

    size_t ObjectCount() const;
    size_t ComponentCount() const;

private:
    std::vector<std::unique_ptr<SceneObject>> objects_; // creation order; null slots until compaction
    std::vector<Component*> components_;                // creation order; null slots until compaction
    // Per per-frame callback bit: the slots of components_ whose type has that callback, in slot
    // order, so a pass visits those and not every component on the heap. A slot emptied since stays
    // listed (slots are reused only after Compact, which lists them afresh).
    std::array<std::vector<size_t>, 4> callees_;
    std::vector<std::unique_ptr<Object>> graveyard_; // removed, freed at the end of the frame
    size_t emptySlots_ = 0;                          // null slots in components_ and objects_
    size_t callbackUsers_[8] = {};                   // live components per ComponentCallback bit
};

// Inline: every object and component passes through these as it is made or removed.
inline SceneObject& ObjectStore::Add(std::unique_ptr<SceneObject> object) {
    SceneObject& o = *object;
    o.worldIndex_ = objects_.size();
    objects_.push_back(std::move(object));
    return o;
}

inline void ObjectStore::Register(Component& component) {
    component.worldIndex_ = components_.size();
    components_.push_back(&component);
    for (size_t b = 0; b < callees_.size(); ++b) {
        if (component.callbacks_ & (1u << b)) callees_[b].push_back(component.worldIndex_);
    }
    for (int b = 0; b < 8; ++b) {
        if (component.callbacks_ & (1u << b)) ++callbackUsers_[b];
    }
}

inline void ObjectStore::Unregister(Component& component) {
    if (component.worldIndex_ >= components_.size() || components_[component.worldIndex_] != &component) return;
    components_[component.worldIndex_] = nullptr;
    ++emptySlots_;
    for (int b = 0; b < 8; ++b) {
        if (component.callbacks_ & (1u << b)) --callbackUsers_[b];
    }
}

inline void ObjectStore::Retire(SceneObject& o) {
    if (o.worldIndex_ < objects_.size() && objects_[o.worldIndex_].get() == &o) {
        graveyard_.push_back(std::move(objects_[o.worldIndex_]));
        ++emptySlots_;
    }
}

} // namespace Engine::detail
