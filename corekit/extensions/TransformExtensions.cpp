/*
 * Shows, hides and places scene objects. Component overloads forward to the overload for their
 * scene object, so the work on the active flag or the transform is written once, in the
 * scene-object versions. Partial updates read the current vector, merge the given components
 * through one helper and write the result back to the same property. The plain functions take
 * references and check nothing; the Safe ones test the target first and then call the plain ones.
 */
#include "corekit/extensions/TransformExtensions.h"

namespace CoreKit {
using Engine::Component;
using Engine::Quaternion;
using Engine::Ref;
using Engine::SceneObject;
using Engine::Transform;
using Engine::Vector3;
using Axis = TransformExtensions::Axis;

namespace {

// Takes the vector by value, so the caller's copy is untouched. Each test asks whether a component
// was given, not whether it is nonzero: (1, 2, 3) with only y = 0 gives (1, 0, 3).
Vector3 With(Vector3 current, Axis x, Axis y, Axis z) {
    if (x) current.x = *x;
    if (y) current.y = *y;
    if (z) current.z = *z;
    return current;
}

// The Ref is tested first because the second half dereferences it. The scene object is checked as
// well, since Show and Hide act on that object and not on the component.
bool Exists(const Ref<Component>& component) { return component && !component->sceneObject().IsDestroyed(); }

} // namespace

// Precondition for the plain forms: the component's scene object still exists, as it is used
// without a check.
void TransformExtensions::Show(Component& component) { Show(component.sceneObject()); }
void TransformExtensions::Show(SceneObject& gameObj) { gameObj.SetActive(true); }
void TransformExtensions::Hide(Component& component) { Hide(component.sceneObject()); }
void TransformExtensions::Hide(SceneObject& gameObj) { gameObj.SetActive(false); }

void TransformExtensions::SafeShow(const Ref<Component>& component) {
    if (Exists(component)) Show(*component);
}
void TransformExtensions::SafeShow(const Ref<SceneObject>& gameObj) {
    // Here the target is the scene object itself, so testing the Ref is enough.
    if (gameObj) Show(*gameObj);
}
void TransformExtensions::SafeHide(const Ref<Component>& component) {
    if (Exists(component)) Hide(*component);
}
void TransformExtensions::SafeHide(const Ref<SceneObject>& gameObj) {
    if (gameObj) Hide(*gameObj);
}

void TransformExtensions::SetLocalPosition(SceneObject& go, const Vector3& newLocalPosition) {
    go.transform().SetLocalPosition(newLocalPosition);
}
void TransformExtensions::SetLocalPosition(SceneObject& go, Axis x, Axis y, Axis z) {
    Transform& t = go.transform();
    // Reading and writing both use the local position. Mixing in the world position would move the
    // untouched components of an object whose parent is not at the origin.
    t.SetLocalPosition(With(t.localPosition(), x, y, z));
}
void TransformExtensions::SetLocalPosition(Component& cp, const Vector3& newLocalPosition) {
    SetLocalPosition(cp.sceneObject(), newLocalPosition);
}
void TransformExtensions::SetLocalPosition(Component& cp, Axis x, Axis y, Axis z) {
    SetLocalPosition(cp.sceneObject(), x, y, z);
}

void TransformExtensions::SetPosition(SceneObject& go, const Vector3& newPosition) {
    go.transform().SetPosition(newPosition);
}
void TransformExtensions::SetPosition(SceneObject& go, Axis x, Axis y, Axis z) {
    Transform& t = go.transform();
    // The same merge in world space: the components left out keep their world values, whatever the
    // parent's transform is.
    t.SetPosition(With(t.position(), x, y, z));
}
void TransformExtensions::SetPosition(Component& cp, const Vector3& newPosition) {
    SetPosition(cp.sceneObject(), newPosition);
}
void TransformExtensions::SetPosition(Component& cp, Axis x, Axis y, Axis z) { SetPosition(cp.sceneObject(), x, y, z); }

void TransformExtensions::SetLocalRotation(SceneObject& go, const Quaternion& newLocalRotation) {
    go.transform().SetLocalRotation(newLocalRotation);
}
void TransformExtensions::SetLocalRotation(SceneObject& go, const Vector3& newLocalRotation) {
    // The angles are turned into a quaternion first, so both overloads end in the same transform
    // setter.
    go.transform().SetLocalRotation(Engine::Math::Euler(newLocalRotation));
}
void TransformExtensions::SetLocalRotation(Component& cp, const Quaternion& newLocalRotation) {
    SetLocalRotation(cp.sceneObject(), newLocalRotation);
}
void TransformExtensions::SetLocalRotation(Component& cp, const Vector3& newLocalRotation) {
    SetLocalRotation(cp.sceneObject(), newLocalRotation);
}

void TransformExtensions::SetRotation(SceneObject& go, const Quaternion& newLocalRotation) {
    go.transform().SetRotation(newLocalRotation);
}
void TransformExtensions::SetRotation(SceneObject& go, const Vector3& newLocalRotation) {
    // Differs from the local version only in the setter, which takes the rotation relative to the
    // world and not to the parent.
    go.transform().SetRotation(Engine::Math::Euler(newLocalRotation));
}
void TransformExtensions::SetRotation(Component& cp, const Quaternion& newLocalRotation) {
    SetRotation(cp.sceneObject(), newLocalRotation);
}
void TransformExtensions::SetRotation(Component& cp, const Vector3& newLocalRotation) {
    SetRotation(cp.sceneObject(), newLocalRotation);
}

void TransformExtensions::SetEulerAngles(SceneObject& go, Axis x, Axis y, Axis z) {
    Transform& t = go.transform();
    // The kept angles are read back from the transform on each call. To change several angles,
    // pass them together, so that all are merged into one reading instead of each call starting
    // from a fresh one.
    t.SetEulerAngles(With(t.eulerAngles(), x, y, z));
}
void TransformExtensions::SetEulerAngles(SceneObject& go, const Vector3& eulerAngles) {
    go.transform().SetEulerAngles(eulerAngles);
}
void TransformExtensions::SetEulerAngles(Component& cp, const Vector3& eulerAngles) {
    SetEulerAngles(cp.sceneObject(), eulerAngles);
}
void TransformExtensions::SetEulerAngles(Component& cp, Axis x, Axis y, Axis z) {
    SetEulerAngles(cp.sceneObject(), x, y, z);
}

void TransformExtensions::SetLocalEulerAngles(SceneObject& go, Axis x, Axis y, Axis z) {
    Transform& t = go.transform();
    // Merges into the angles relative to the parent, so turning the parent does not alter the
    // components kept here.
    t.SetLocalEulerAngles(With(t.localEulerAngles(), x, y, z));
}
void TransformExtensions::SetLocalEulerAngles(SceneObject& go, const Vector3& eulerAngles) {
    go.transform().SetLocalEulerAngles(eulerAngles);
}
void TransformExtensions::SetLocalEulerAngles(Component& cp, Axis x, Axis y, Axis z) {
    SetLocalEulerAngles(cp.sceneObject(), x, y, z);
}
void TransformExtensions::SetLocalEulerAngles(Component& cp, const Vector3& eulerAngles) {
    SetLocalEulerAngles(cp.sceneObject(), eulerAngles);
}

void TransformExtensions::SetScale(SceneObject& go, Axis x, Axis y, Axis z) {
    Transform& t = go.transform();
    // Giving only x = 2 on a scale of (1, 1, 1) yields (2, 1, 1), not a uniform scale. A parent's
    // scale still applies on top of the result.
    t.SetLocalScale(With(t.localScale(), x, y, z));
}
void TransformExtensions::SetScale(SceneObject& go, const Vector3& scale) { go.transform().SetLocalScale(scale); }
void TransformExtensions::SetScale(Component& cp, Axis x, Axis y, Axis z) { SetScale(cp.sceneObject(), x, y, z); }
void TransformExtensions::SetScale(Component& cp, const Vector3& scale) { SetScale(cp.sceneObject(), scale); }

} // namespace CoreKit
