// The scene singleton: a component type of which one instance is used at a
// time, reached through Instance(). Looks instances up lazily; registers
// nothing, keeps nothing alive across loads. Depends on platform/core.
#pragma once

#include "platform/core/World.h"

namespace CoreKit {

template <class T> class MonoSingleton : public Engine::Component {
public:
    // Never empty: the cached live instance, else the first on an active object, else a new one.
    static T& Instance() {
        // The engine nulls the cache when its component is destroyed, so one test tells liveness.
        if (T* live = instance) return *live;
        return Lookup();
    }

private:
    static T& Lookup() {
        Engine::Ref<T> found = Engine::FindFirst<T>();
        T* t = found.Get();
        if (!t) t = &Engine::CreateObject("T").AddComponent<T>();
        instance = t;
        t->ClearOnDestroy(reinterpret_cast<void**>(&instance), t);
        return *t;
    }

    static inline T* instance = nullptr;
};

} // namespace CoreKit
