// The scene singleton: a component type of which one instance is used at a
// time, reached through Instance(). Looks instances up lazily; registers
// nothing, keeps nothing alive across loads. Depends on platform/core.
#pragma once

#include "platform/core/World.h"

namespace CoreKit {

template <class T>
class MonoSingleton : public Engine::Component {
public:
    // Never empty: the cached live instance, else the first on an active object, else a new one.
    static T& Instance() {
        if (T* live = instance.Get()) return *live;
        return Lookup();
    }

private:
    static T& Lookup() {
        instance = Engine::FindFirst<T>();
        if (!instance) {
            Engine::SceneObject& holder = Engine::CreateObject("T");
            instance = Engine::Ref<T>(holder.AddComponent<T>());
        }
        return *instance;
    }

    static inline Engine::Ref<T> instance;
};

} // namespace CoreKit
