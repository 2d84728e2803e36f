// Runs a callback the engine makes on behalf of a component (a frame callback, a trigger, an
// event listener, a routine step) so that one which throws is logged and its caller goes on.
// Depends on Log and platform/reflect (the component registry names the component).
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace Engine {

class Component;
class Object;
class SceneObject;

class CallbackGuard {
public:
    // Calls fn(); when it throws, logs the failure and returns false. The name stays a plain pointer
    // until a failure needs it: the frame passes call this once per component.
    template <class Fn> static bool Run(const Component* component, const char* callback, Fn&& fn) {
        try {
            std::forward<Fn>(fn)();
            return true;
        } catch (...) {
            Report(component, callback, std::current_exception());
            return false;
        }
    }

    // The one wording: "<component>.<callback> on '<object>' failed: <what>", with "Component" and
    // '?' for what is not known. Never throws.
    static void Report(const Component* component, std::string_view callback, const std::exception_ptr& error);
    // For a component known only by name (an authored listener names its component type).
    static void Report(std::string_view component, const SceneObject* object, std::string_view callback,
                       const std::exception_ptr& error);

    // For a callback that belongs to `target`: a component is named as above; for an object or none,
    // `fallback` stands for the component.
    static void ReportForTarget(std::string_view fallback, const Object* target, std::string_view callback,
                                const std::exception_ptr& error);

    // The registered name of the component's type, else its demangled type name.
    static std::string NameOf(const Component& component);
};

} // namespace Engine
