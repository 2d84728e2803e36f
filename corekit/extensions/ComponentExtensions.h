// The component of a type on a scene object, added when it has none.
// Depends on platform/core.
#pragma once

#include "platform/core/World.h"

namespace CoreKit {

class ComponentExtensions {
public:
    template <class T> static T& AddIfNotExists(Engine::SceneObject& cp) {
        if (auto existing = cp.GetComponent<T>()) return *existing;
        return cp.AddComponent<T>();
    }
    template <class T> static T& AddIfNotExists(Engine::Component& cp) { return AddIfNotExists<T>(cp.sceneObject()); }
};

} // namespace CoreKit
