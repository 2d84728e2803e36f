// Callback<R(Args...)>: one callable that knows which function on which target it
// calls, so a listener chain can find "the same listener" again to remove it.
// Depends on platform/core (Object, Ref) for targets that are engine objects.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

// Contents
//   Making one      free function, member function on a target, callable object, none
//   Equality        same function on the same target
//   Calling
//
// Which callbacks are equal:
//   - Free functions: two callbacks of the same function.
//   - Member functions: two callbacks of the same method on the same target object.
//   - Callable objects (lambdas, std::function, functors): a callback made from one owns a single
//     shared copy of it and equals only itself and its copies. Keep the callback you added if you
//     mean to remove it later; a second callback made from the same lambda is a different listener.
template <class Signature> class Callback;

template <class R, class... Args> class Callback<R(Args...)> {
public:
    using Function = R (*)(Args...);

    // ---- Making one -------------------------------------------------------------------------
    // An empty callback tests false, and adding it to a listener chain changes nothing.
    Callback() = default;
    Callback(std::nullptr_t) {}

    // A free function (none when null).
    Callback(Function function) {
        if (!function) return;
        StoreKey(function);
        methodType_ = &typeid(Function);
        invoke_ = &InvokeFunction;
    }

    // `method` called on `target`. A target that is an engine object (a component, a scene object)
    // is held through a Ref: once it is destroyed, calling the callback throws Engine::MissingReference,
    // as any use of a destroyed object does. Any other target must outlive the callback.
    template <class T, class Method>
    requires std::is_member_function_pointer_v<Method> && std::is_invocable_r_v<R, Method, T&, Args...>
    Callback(T& target, Method method) {
        if (!method) return;
        StoreKey(method);
        methodType_ = &typeid(Method);
        using Plain = std::remove_const_t<T>;
        if constexpr (std::is_base_of_v<Engine::Object, Plain>) {
            auto bound = std::make_shared<const Bound<Plain, Method>>(
                Bound<Plain, Method>{Engine::Ref<Plain>(const_cast<Plain*>(&target)), method});
            object_ = bound.get();
            identity_ = static_cast<const Engine::Object&>(target).LifeRecord();
            closure_ = std::move(bound);
            invoke_ = &InvokeBound<Plain, Method>;
        } else {
            object_ = &target;
            // The most derived object, so a target seen through one of its bases is still the same.
            if constexpr (std::is_polymorphic_v<Plain>)
                identity_ = dynamic_cast<const void*>(&target);
            else
                identity_ = &target;
            invoke_ = &InvokeMember<T, Method>;
        }
    }

    // A callable object, moved or copied in once (none when it tests false, like an empty std::function).
    template <class F, class D = std::decay_t<F>>
    requires(!std::is_same_v<D, Callback> && !std::is_same_v<D, std::nullptr_t> && !std::is_pointer_v<D> &&
             std::is_invocable_r_v<R, D&, Args...>)
        Callback(
            F&& callable) { // NOLINT(bugprone-forwarding-reference-overload): the requires-clause excludes Callback
        if constexpr (std::is_constructible_v<bool, const D&>) {
            if (!static_cast<bool>(callable)) return;
        }
        auto owned = std::make_shared<D>(std::forward<F>(callable));
        object_ = owned.get();
        identity_ = owned.get();
        closure_ = std::move(owned);
        invoke_ = &InvokeClosure<D>;
    }

    // ---- Equality ---------------------------------------------------------------------------
    explicit operator bool() const { return invoke_ != nullptr; }

    friend bool operator==(const Callback& a, const Callback& b) {
        if (a.identity_ != b.identity_ || a.key_ != b.key_) return false;
        if (a.methodType_ == b.methodType_) return true;
        return a.methodType_ && b.methodType_ && *a.methodType_ == *b.methodType_;
    }

    // ---- Calling ----------------------------------------------------------------------------
    // Throws std::bad_function_call when empty; whatever the function throws passes on.
    R operator()(Args... args) const {
        if (!invoke_) throw std::bad_function_call();
        return invoke_(*this, std::forward<Args>(args)...);
    }

private:
    using Invoker = R (*)(const Callback&, Args&&...);
    using Key = std::array<unsigned char, 16>;

    template <class T, class Method> struct Bound {
        Engine::Ref<T> target;
        Method method;
    };

    template <class F, class... A> static R Call(F&& f, A&&... a) {
        if constexpr (std::is_void_v<R>)
            std::invoke(std::forward<F>(f), std::forward<A>(a)...);
        else
            return std::invoke(std::forward<F>(f), std::forward<A>(a)...);
    }

    // Member and function pointers cannot be ordered or hashed, but their bytes identify them.
    template <class P> void StoreKey(P pointer) {
        static_assert(sizeof(P) <= sizeof(Key));
        std::memcpy(key_.data(), &pointer, sizeof(P));
    }
    template <class P> P LoadKey() const {
        P pointer;
        std::memcpy(&pointer, key_.data(), sizeof(P));
        return pointer;
    }

    static R InvokeFunction(const Callback& c, Args&&... args) {
        return Call(c.LoadKey<Function>(), std::forward<Args>(args)...);
    }
    template <class T, class Method> static R InvokeMember(const Callback& c, Args&&... args) {
        T& target = *static_cast<T*>(const_cast<void*>(c.object_));
        return Call(c.LoadKey<Method>(), target, std::forward<Args>(args)...);
    }
    template <class T, class Method> static R InvokeBound(const Callback& c, Args&&... args) {
        const auto& bound = *static_cast<const Bound<T, Method>*>(c.object_);
        return Call(bound.method, *bound.target, std::forward<Args>(args)...);
    }
    template <class D> static R InvokeClosure(const Callback& c, Args&&... args) {
        return Call(*static_cast<D*>(const_cast<void*>(c.object_)), std::forward<Args>(args)...);
    }

    Invoker invoke_ = nullptr;
    const void* object_ = nullptr;   // what the invoker calls on
    const void* identity_ = nullptr; // the target, its liveness record, or the owned callable
    const std::type_info* methodType_ = nullptr;
    Key key_{};                           // the function's or method's bytes
    std::shared_ptr<const void> closure_; // keeps an owned callable or a bound engine target
};
