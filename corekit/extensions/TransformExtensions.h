// Showing, hiding and placing a scene object through its transform, as a whole or one
// component at a time. Each function exists for a scene object and for any component,
// which acts on its scene object. Only the Safe variants accept a missing or destroyed
// target (an empty Ref) and then do nothing. Depends on platform/core.
#pragma once

#include <concepts>
#include <optional>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace CoreKit {

class TransformExtensions {
public:
    using Axis = std::optional<float>; // an absent component keeps its current value

    TransformExtensions() = delete;

    // ---- active flag: an inactive object and its children are neither drawn nor updated
    static void Show(Engine::Component& component);
    static void Show(Engine::SceneObject& gameObj);
    static void Hide(Engine::Component& component);
    static void Hide(Engine::SceneObject& gameObj);
    // Nothing happens unless the component and its scene object (or the object) exist.
    static void SafeShow(const Engine::Ref<Engine::Component>& component);
    static void SafeShow(const Engine::Ref<Engine::SceneObject>& gameObj);
    static void SafeHide(const Engine::Ref<Engine::Component>& component);
    static void SafeHide(const Engine::Ref<Engine::SceneObject>& gameObj);
    template <std::derived_from<Engine::Component> C> static void SafeShow(const Engine::Ref<C>& component) {
        SafeShow(Engine::Ref<Engine::Component>(component));
    }
    template <std::derived_from<Engine::Component> C> static void SafeHide(const Engine::Ref<C>& component) {
        SafeHide(Engine::Ref<Engine::Component>(component));
    }

    // ---- placing. The per-component forms read the property in the space they write it, replace
    // the components given and write the whole value back, also when none is given.
    static void SetLocalPosition(Engine::SceneObject& go, const Engine::Vector3& newLocalPosition);
    static void SetLocalPosition(Engine::SceneObject& go, Axis x = {}, Axis y = {}, Axis z = {});
    static void SetLocalPosition(Engine::Component& cp, const Engine::Vector3& newLocalPosition);
    static void SetLocalPosition(Engine::Component& cp, Axis x = {}, Axis y = {}, Axis z = {});

    static void SetPosition(Engine::SceneObject& go, const Engine::Vector3& newPosition);
    static void SetPosition(Engine::SceneObject& go, Axis x = {}, Axis y = {}, Axis z = {});
    static void SetPosition(Engine::Component& cp, const Engine::Vector3& newPosition);
    static void SetPosition(Engine::Component& cp, Axis x = {}, Axis y = {}, Axis z = {});

    // Euler angles in degrees, applied z, then x, then y.
    static void SetLocalRotation(Engine::SceneObject& go, const Engine::Quaternion& newLocalRotation);
    static void SetLocalRotation(Engine::SceneObject& go, const Engine::Vector3& newLocalRotation);
    static void SetLocalRotation(Engine::Component& cp, const Engine::Quaternion& newLocalRotation);
    static void SetLocalRotation(Engine::Component& cp, const Engine::Vector3& newLocalRotation);

    // The world rotation, whatever the parameter's name says.
    static void SetRotation(Engine::SceneObject& go, const Engine::Quaternion& newLocalRotation);
    static void SetRotation(Engine::SceneObject& go, const Engine::Vector3& newLocalRotation);
    static void SetRotation(Engine::Component& cp, const Engine::Quaternion& newLocalRotation);
    static void SetRotation(Engine::Component& cp, const Engine::Vector3& newLocalRotation);

    // World Euler angles; the components kept are those the engine reports for the current rotation.
    static void SetEulerAngles(Engine::SceneObject& go, Axis x = {}, Axis y = {}, Axis z = {});
    static void SetEulerAngles(Engine::SceneObject& go, const Engine::Vector3& eulerAngles);
    static void SetEulerAngles(Engine::Component& cp, const Engine::Vector3& eulerAngles);
    static void SetEulerAngles(Engine::Component& cp, Axis x = {}, Axis y = {}, Axis z = {});

    static void SetLocalEulerAngles(Engine::SceneObject& go, Axis x = {}, Axis y = {}, Axis z = {});
    static void SetLocalEulerAngles(Engine::SceneObject& go, const Engine::Vector3& eulerAngles);
    static void SetLocalEulerAngles(Engine::Component& cp, Axis x = {}, Axis y = {}, Axis z = {});
    static void SetLocalEulerAngles(Engine::Component& cp, const Engine::Vector3& eulerAngles);

    // The local scale.
    static void SetScale(Engine::SceneObject& go, Axis x = {}, Axis y = {}, Axis z = {});
    static void SetScale(Engine::SceneObject& go, const Engine::Vector3& scale);
    static void SetScale(Engine::Component& cp, Axis x = {}, Axis y = {}, Axis z = {});
    static void SetScale(Engine::Component& cp, const Engine::Vector3& scale);
};

} // namespace CoreKit
