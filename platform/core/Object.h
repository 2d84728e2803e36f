// Base of everything code holds through Ref<T>: scene objects, components,
// meshes, materials, textures. Owns the liveness record that Refs share.
// Depends on nothing of ours.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

class Object;

namespace detail {
class ObjectStore;
class TypeIndex;

// Shared between an object and every Ref to it; `target` is cleared when the
// object is destroyed, so a Ref test is two loads.
struct Life {
    Object* target;
    uint32_t refs;
};
inline void Retain(Life* l) {
    if (l) ++l->refs;
}
inline void Release(Life* l) {
    if (l && --l->refs == 0) delete l;
}
} // namespace detail

class Object {
public:
    Object();
    explicit Object(std::string name);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint64_t InstanceId() const { return id_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // True once the object has been removed; Refs to it are then empty.
    bool IsDestroyed() const { return life_->target == nullptr; }

    detail::Life* LifeRecord() const { return life_; }

    // Makes `*slot` null when this object is destroyed, if it still holds `value`:
    // a raw cache that needs no liveness check on its hot path.
    void ClearOnDestroy(void** slot, void* value);

protected:
    friend class World;
    // Empties every Ref to this object. Owners call it when they remove the object.
    void MarkDestroyed();

private:
    uint64_t id_;
    std::string name_;
    detail::Life* life_;
    std::unique_ptr<std::vector<std::pair<void**, void*>>> clearOnDestroy_;
};

} // namespace Engine
