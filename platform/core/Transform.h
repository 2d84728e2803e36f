// Position, rotation and scale of a scene object, local to its parent, with
// the parent and the ordered children. World poses are computed on demand and kept until this
// transform or an ancestor changes; a watcher hears when one may have changed. Depends on
// Component and the engine math.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace Engine {

class Transform final : public Component {
public:
    // Keeps a copy of a transform's world pose and is told when it may have changed: the transform's
    // own position, rotation or scale, its parent, or any of these of an ancestor. One per transform.
    class Watcher {
    public:
        virtual void PoseChanged(Transform& transform) = 0;

    protected:
        ~Watcher() = default;
    };
    void SetWatcher(Watcher* watcher) { watcher_ = watcher; }

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return Math::EulerAngles(localRotation_); }
    void SetLocalPosition(const Vector3& p) {
        localPosition_ = p;
        Moved();
    }
    void SetLocalRotation(const Quaternion& q) {
        localRotation_ = glm::normalize(q);
        Moved();
    }
    void SetLocalScale(const Vector3& s) {
        localScale_ = s;
        Moved();
    }
    void SetLocalEulerAngles(const Vector3& degrees) {
        localRotation_ = Math::Euler(degrees);
        Moved();
    }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const { return Math::EulerAngles(rotation()); }
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Math::Euler(degrees)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const;
    Vector3 InverseTransformDirection(const Vector3& d) const;
    void Translate(const Vector3& delta, bool worldSpace = false);
    void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
    void LookAt(const Vector3& target, const Vector3& up = Math::Up());

    Transform* parent() const { return parent_; }
    // Keeps the world pose by default; `worldPositionStays = false` keeps the local one.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root();
    size_t childCount() const { return children_.size(); }
    Transform& GetChild(size_t index) const;
    const std::vector<Transform*>& children() const { return children_; }
    size_t GetSiblingIndex() const;
    bool IsChildOf(const Transform& other) const; // true for itself too
    Transform* Find(std::string_view childName) const;

private:
    friend class World;
    // Changes the parent without touching scenes or activation.
    void Reparent(Transform* parent, bool worldPositionStays);
    friend class SceneObject;
    // The world pose of this transform and of everything below it may have changed.
    void Moved() {
        fresh_ = 0;
        if (watcher_ || !children_.empty()) TellWatchers();
    }
    void TellWatchers();
    // Drops the kept world poses of this transform and everything below it, telling no watcher.
    void ForgetWorldPose();

    // Which kept world values still hold: every change of this transform or an ancestor clears them
    // all (Moved), so a fresh value is the one the parent chain would give now, to the bit.
    static constexpr uint8_t MatrixFresh = 1, RotationFresh = 2, ScaleFresh = 4;

    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Watcher* watcher_ = nullptr;
    mutable uint8_t fresh_ = 0;
    mutable Quaternion worldRotation_{1, 0, 0, 0};
    mutable Vector3 worldScale_{1, 1, 1};
    mutable glm::mat4 worldMatrix_{1};
};

} // namespace Engine
