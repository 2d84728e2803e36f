#include "platform/core/Transform.h"

#include <algorithm>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/World.h"

namespace Engine {

glm::mat4 Transform::localToWorldMatrix() const {
    if (!(fresh_ & MatrixFresh)) {
        const glm::mat4 local = glm::translate(glm::mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                                glm::scale(glm::mat4(1), localScale_);
        worldMatrix_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        fresh_ |= MatrixFresh;
    }
    return worldMatrix_;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const {
    return parent_ ? Vector3(parent_->localToWorldMatrix() * glm::vec4(localPosition_, 1)) : localPosition_;
}

Quaternion Transform::rotation() const {
    if (!parent_) return localRotation_;
    if (!(fresh_ & RotationFresh)) {
        worldRotation_ = glm::normalize(parent_->rotation() * localRotation_);
        fresh_ |= RotationFresh;
    }
    return worldRotation_;
}

Vector3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    if (!(fresh_ & ScaleFresh)) {
        worldScale_ = parent_->lossyScale() * localScale_;
        fresh_ |= ScaleFresh;
    }
    return worldScale_;
}

void Transform::SetPosition(const Vector3& p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Moved();
}

void Transform::SetRotation(const Quaternion& q) {
    // The inverse of the parent's rotation undoes what rotation() multiplies in, so reading back
    // gives q.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    Moved();
}

// Stores both parts before the single Moved call, so a half-updated pose is not announced.
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    Moved();
}

void Transform::TellWatchers() {
    if (watcher_) watcher_->PoseChanged(*this);
    for (Transform* child : children_) {
        child->fresh_ = 0;
        child->TellWatchers();
    }
}

void Transform::ForgetWorldPose() {
    fresh_ = 0;
    for (Transform* child : children_)
        child->ForgetWorldPose();
}

Vector3 Transform::forward() const { return rotation() * Vector3(0, 0, 1); }
Vector3 Transform::right() const { return rotation() * Vector3(1, 0, 0); }
Vector3 Transform::up() const { return rotation() * Vector3(0, 1, 0); }

Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(localToWorldMatrix() * glm::vec4(p, 1)); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(worldToLocalMatrix() * glm::vec4(p, 1));
}
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }

void Transform::Translate(const Vector3& delta, bool worldSpace) {
    SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool worldSpace) {
    Quaternion r = Math::Euler(eulerDegrees);
    if (worldSpace) {
        SetRotation(r * rotation());
    } else {
        // Multiplying on the right turns about the object's own axes; the world case multiplies on
        // the left to turn about world axes.
        localRotation_ = glm::normalize(localRotation_ * r);
        Moved();
    }
}

void Transform::LookAt(const Vector3& target, const Vector3& up) {
    Vector3 d = target - position();
    // A target at the object's own position gives no direction, so the rotation is kept.
    if (glm::length(d) > 1e-6f) SetRotation(Math::LookRotation(d, up));
}

void Transform::Reparent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(*this))
        throw std::logic_error("cannot parent '" + sceneObject().name() + "' under its own child");
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    ForgetWorldPose();
    if (parent_) parent_->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = parent_ ? parent_->lossyScale() : Vector3(1);
        localScale_ =
            Vector3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    // Even a kept world pose is recomputed through the new parent, and the scale may not survive exactly.
    Moved();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    Reparent(parent, worldPositionStays);
    World& w = world();
    if (parent) w.SetSceneRecursive(sceneObject(), parent->owner_->scene_);
    w.RefreshObject(sceneObject());
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_)
        t = t->parent_;
    return t;
}

Transform& Transform::GetChild(size_t index) const {
    if (index >= children_.size()) {
        throw std::out_of_range("child index " + std::to_string(index) + " of '" + sceneObject().name() + "' (" +
                                std::to_string(children_.size()) + " children)");
    }
    return *children_[index];
}

size_t Transform::GetSiblingIndex() const {
    // Roots have no sibling list here, so each one reports 0.
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<size_t>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

// A transform counts as a child of itself, and any depth of ancestor matches.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_) {
        if (t == &other) return true;
    }
    return false;
}

// Looks at direct children only; when names repeat, the first in sibling order is returned.
Transform* Transform::Find(std::string_view childName) const {
    for (Transform* c : children_) {
        if (c->sceneObject().name() == childName) return c;
    }
    return nullptr;
}

} // namespace Engine
