#include "platform/core/detail/ObjectStore.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace Engine::detail {

ObjectStore::ObjectStore() = default;
ObjectStore::~ObjectStore() = default;

bool ObjectStore::Compact() {
    // Empty slots cost the passes little; closing them walks everything, so it waits until
    // they are a quarter of the slots and costs each removal a constant share.
    if (emptySlots_ * 4 <= components_.size() + objects_.size()) return false;
    emptySlots_ = 0;
    size_t w = 0;
    for (size_t i = 0; i < components_.size(); ++i) {
        if (!components_[i]) continue;
        components_[i]->worldIndex_ = w;
        components_[w++] = components_[i];
    }
    components_.resize(w);
    for (auto& list : callees_)
        list.clear();
    for (size_t i = 0; i < w; ++i) {
        for (size_t b = 0; b < callees_.size(); ++b) {
            if (components_[i]->callbacks_ & (1u << b)) callees_[b].push_back(i);
        }
    }
    w = 0;
    for (size_t i = 0; i < objects_.size(); ++i) {
        if (!objects_[i]) continue;
        objects_[i]->worldIndex_ = w;
        objects_[w++] = std::move(objects_[i]);
    }
    objects_.resize(w);
    return true;
}

void ObjectStore::Clear() {
    objects_.clear();
    graveyard_.clear();
}

size_t ObjectStore::ObjectCount() const {
    return static_cast<size_t>(
        std::count_if(objects_.begin(), objects_.end(), [](auto& o) { return o && !o->destroying_; }));
}

size_t ObjectStore::ComponentCount() const {
    return static_cast<size_t>(
        std::count_if(components_.begin(), components_.end(), [](auto* c) { return c && !c->destroying_; }));
}

} // namespace Engine::detail
