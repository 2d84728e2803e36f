#include "platform/core/SceneObject.h"

#include <stdexcept>

#include "platform/core/World.h"
#include "platform/reflect/ComponentRegistry.h"

namespace Engine {

SceneObject::SceneObject(World& world, std::string name) : Object(std::move(name)), world_(&world) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->owner_ = this;
    components_.push_back(std::move(t));
}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int32_t layer) {
    if (layer < 0 || layer > 31) throw std::out_of_range("layer " + std::to_string(layer) + " is outside 0..31");
    if (layer == layer_) return;
    layer_ = layer;
    ++world_->layerChanges_;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (!destroying_ && !IsDestroyed()) world_->RefreshObject(*this);
}

Component& SceneObject::AddComponent(const ComponentInfo& info) {
    std::unique_ptr<Component> c(info.create());
    // Set before Attach, so the World already sees the callbacks when it registers the component.
    c->callbacks_ = info.callbacks;
    Component& ref = *c;
    Attach(std::move(c));
    return ref;
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
    if (IsDestroyed() || destroying_)
        throw MissingReference("cannot add a component to the destroyed object '" + name() + "'");
    if (dynamic_cast<Transform*>(c.get())) throw std::logic_error("a scene object has exactly one Transform");
    Component& ref = *c;
    ref.owner_ = this;
    components_.push_back(std::move(c));
    world_->Register(ref);
    world_->RefreshComponent(ref);
}

size_t SceneObject::ChildCount() const { return transform_->childCount(); }
SceneObject& SceneObject::ChildObject(size_t index) const { return transform_->GetChild(index).sceneObject(); }
SceneObject* SceneObject::ParentObject() const {
    Transform* p = transform_->parent();
    return p ? &p->sceneObject() : nullptr;
}

} // namespace Engine
