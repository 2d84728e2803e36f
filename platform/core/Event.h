// Event<Args...>: listeners authored in scene files (object, component type,
// operation) and listeners added at run time, invoked authored first. Usable by
// any code, not only the UI; a failing listener is logged through CallbackGuard. Depends on
// Object, Ref, Log, AuthoredListener, CallbackGuard and
// platform/reflect (Fields).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/AuthoredListener.h"
#include "platform/core/CallbackGuard.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/reflect/Fields.h"

namespace Engine {

template <class... Args> class Event {
public:
    // Names a run-time listener added as a free function, so it can be removed again.
    using Token = uint64_t;
    using Function = std::function<void(const Args&...)>;

    std::vector<AuthoredListener> listeners;

    void Reflect(Fields& f) { f("listeners", listeners); }

    // A member function of `target`; skipped once the target is destroyed.
    // Adding the same target and method twice calls it twice.
    template <class T, class Method>
    requires std::is_member_function_pointer_v<Method> && std::is_base_of_v<Object, T>
    void AddListener(T& target, Method method) {
        Ref<T> ref(&target);
        Entry e;
        e.target = Ref<Object>(static_cast<Object*>(&target));
        e.hasTarget = true;
        e.key = KeyOf(method);
        e.call = [ref, method](const Args&... args) {
            if (T* t = ref.Get()) std::invoke(method, *t, args...);
        };
        Append(std::move(e));
    }
    // Takes out every registration of that target and method.
    template <class T, class Method>
    requires std::is_member_function_pointer_v<Method> && std::is_base_of_v<Object, T>
    void RemoveListener(T& target, Method method) {
        const Key key = KeyOf(method);
        const Ref<Object> ref(static_cast<Object*>(&target));
        RemoveIf([&](const Entry& e) { return e.hasTarget && e.target == ref && e.key == key; });
    }

    // A free function; it is called as long as it is registered.
    Token AddListener(Function fn) { return AddToken(nullptr, std::move(fn)); }
    // A function that belongs to `target`: skipped once the target is destroyed.
    Token AddListener(Object& target, Function fn) { return AddToken(&target, std::move(fn)); }
    void RemoveListener(Token token) {
        const Key key = TokenKey(token);
        RemoveIf([&](const Entry& e) { return e.key == key; });
    }

    // Run-time listeners only; authored ones belong to the scene data.
    void RemoveAllListeners() { runtime_.reset(); }
    size_t RuntimeListenerCount() const { return runtime_ ? runtime_->size() : 0; }

    // Authored listeners first, then run-time ones in the order of adding, as registered when the call began.
    // A failing listener is logged and the others still run.
    void Invoke(const Args&... args) const {
        if (!listeners.empty()) {
            const OperationArgument argument = ToArgument(args...);
            const std::vector<AuthoredListener> authored = listeners;
            for (const auto& l : authored) {
                try {
                    l.Call(argument);
                } catch (...) {
                    CallbackGuard::Report(l.component, l.target.Get(), l.operation, std::current_exception());
                }
            }
        }
        const std::shared_ptr<const std::vector<Entry>> chain = runtime_;
        if (!chain) return;
        for (const auto& e : *chain) {
            if (e.hasTarget && !e.target) continue;
            try {
                e.call(args...);
            } catch (...) {
                CallbackGuard::ReportForTarget("Event", e.target.Get(), "listener", std::current_exception());
            }
        }
    }

private:
    struct Key {
        const std::type_info* type = nullptr; // null for tokens
        std::array<unsigned char, 32> bytes{};
        bool operator==(const Key& o) const {
            return (type == o.type || (type && o.type && *type == *o.type)) && bytes == o.bytes;
        }
    };
    struct Entry {
        Ref<Object> target;
        bool hasTarget = false;
        Key key;
        Function call;
    };

    // Member pointers cannot be ordered or hashed, but their bytes identify them.
    template <class Method> static Key KeyOf(Method method) {
        static_assert(sizeof(Method) <= sizeof(Key::bytes));
        Key k;
        k.type = &typeid(Method);
        std::memcpy(k.bytes.data(), &method, sizeof(Method));
        return k;
    }
    static Key TokenKey(Token token) {
        Key k;
        std::memcpy(k.bytes.data(), &token, sizeof(token));
        return k;
    }
    static Token NextToken() {
        static Token next = 0;
        return ++next;
    }

    Token AddToken(Object* target, Function fn) {
        Token token = NextToken();
        Entry e;
        if (target) {
            e.target = Ref<Object>(target);
            e.hasTarget = true;
        }
        e.key = TokenKey(token);
        e.call = std::move(fn);
        Append(std::move(e));
        return token;
    }

    // The chain is replaced as a whole, so an Invoke in progress keeps walking the one it started with.
    void Append(Entry e) {
        auto next = runtime_ ? std::make_shared<std::vector<Entry>>(*runtime_) : std::make_shared<std::vector<Entry>>();
        // Entries of destroyed targets can never run again.
        std::erase_if(*next, [](const Entry& x) { return x.hasTarget && !x.target; });
        next->push_back(std::move(e));
        runtime_ = std::move(next);
    }
    template <class Pred> void RemoveIf(Pred pred) {
        if (!runtime_) return;
        auto next = std::make_shared<std::vector<Entry>>(*runtime_);
        std::erase_if(*next, pred);
        runtime_ = next->empty() ? nullptr : std::move(next);
    }

    // Operations take bool, int, float or string arguments; other event arguments are not passed on.
    template <class A> static OperationArgument One(const A& a) {
        if constexpr (std::is_same_v<A, bool> || std::is_same_v<A, int32_t> || std::is_same_v<A, float> ||
                      std::is_same_v<A, std::string>) {
            return OperationArgument(std::in_place_type<A>, a);
        } else {
            return {};
        }
    }
    static OperationArgument ToArgument(const Args&... args) {
        if constexpr (sizeof...(Args) == 1)
            return One(args...);
        else
            return {};
    }

    std::shared_ptr<const std::vector<Entry>> runtime_;
};

} // namespace Engine
