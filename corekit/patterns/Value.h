// Value<T>: an observable value. Holds one T and the one it held before the last assignment, lets
// an optional filter rewrite each assignment, and tells its change listeners about assignments.
// Depends on ListenerChain, and on platform/core's Ref for telling a missing target.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "corekit/patterns/Callback.h"
#include "corekit/patterns/ListenerChain.h"
#include "platform/core/Ref.h"

// Contents
//   Making one      Value(), Value(initialValue)
//   Listeners       AddChangeListener, RemoveChangeListener
//   Filter          SetFilter
//   Reading         Get, CurrentValue, GetPreviousValue, PreviousValue, Is
//   Assigning       Set (tells on a change), SetAndForceUpdate (always), SetAndDontUpdate (never)
//
// Every assignment moves the held value to the previous one, also when nothing changes: after two
// assignments of 5, PreviousValue() is 5. Listeners receive the new held value only.
//
// Equality is T's operator==, except for handles that can be null (pointers, std::shared_ptr,
// Engine::Ref, where a Ref to a destroyed object counts as null): two nulls are equal, and a null
// equals nothing else.
//
//     Value<int> health(100);
//     health.SetFilter([](int, int asked) { return std::clamp(asked, 0, 100); });
//     health.AddChangeListener(bar);
//     health.Set(120);   // held 100 -> 100: no change, bar is not called
//     health.Set(40);    // bar(40); PreviousValue() is 100
template <class T> class Value {
public:
    // Takes the value held before the assignment and the value asked for; returns the value to hold.
    using Filter = Callback<T(T previousValue, T newValue)>;
    using ChangeListener = Callback<void(T)>;

    // ---- Making one -------------------------------------------------------------------------
    // Both the held and the previous value are T's default (zero, false, null).
    Value() : currentValue_(), previousValue_() {}
    // Both the held and the previous value are `initialValue`; nobody is told.
    explicit Value(T initialValue) : currentValue_(initialValue), previousValue_(std::move(initialValue)) {}

    // ---- Listeners --------------------------------------------------------------------------
    // Appends a change listener (duplicates allowed); an empty one changes nothing.
    void AddChangeListener(ChangeListener callback) { set_.Add(std::move(callback)); }
    // Takes out the most recently added entry equal to `callback`; nothing when it is not there.
    void RemoveChangeListener(const ChangeListener& callback) { set_.Remove(callback); }

    // ---- Filter -----------------------------------------------------------------------------
    // Replaces the filter; an empty one removes it.
    void SetFilter(Filter newFilter) { filter_ = std::move(newFilter); }

    // ---- Reading ----------------------------------------------------------------------------
    const T& Get() const { return currentValue_; }
    const T& CurrentValue() const { return currentValue_; }
    const T& GetPreviousValue() const { return previousValue_; }
    const T& PreviousValue() const { return previousValue_; }

    // Whether the held value equals `value`, by the equality above (so a held null is null).
    bool Is(const T& value) const { return Same(currentValue_, value); }

    // ---- Assigning --------------------------------------------------------------------------
    // Each assignment runs the filter on (held value, `value`), then the held value becomes the
    // previous one and the filter's result (or `value`) is held. A filter that throws leaves both
    // values as they were. Listeners are called first added first, walking the listeners stored
    // when the call began; one that throws ends the call with the assignment already made, and the
    // exception passes to the caller.

    // Tells the listeners only when the held value changed: the filter's result is compared with
    // the value held before.
    void Set(T value) {
        Assign(std::move(value));
        const auto listeners = set_.Current();
        if (listeners.Empty() || Same(previousValue_, currentValue_)) return;
        listeners(currentValue_);
    }

    // Tells the listeners whether or not the held value changed.
    void SetAndForceUpdate(T value) {
        Assign(std::move(value));
        const auto listeners = set_.Current();
        if (!listeners.Empty()) listeners(currentValue_);
    }

    // Tells nobody.
    void SetAndDontUpdate(T value) { Assign(std::move(value)); }

private:
    template <class U> struct NullableHandle : std::is_pointer<U> {};
    template <class U> struct NullableHandle<std::shared_ptr<U>> : std::true_type {};
    template <class U> struct NullableHandle<Engine::Ref<U>> : std::true_type {};

    static bool Same(const T& a, const T& b) {
        if constexpr (NullableHandle<T>::value) {
            const bool aNull = a == nullptr;
            const bool bNull = b == nullptr;
            if (aNull || bNull) return aNull && bNull;
        }
        return a == b;
    }

    // The filter runs before anything changes, so a failing filter leaves the value as it was.
    void Assign(T value) {
        if (filter_) {
            T filtered = filter_(currentValue_, std::move(value));
            previousValue_ = std::move(currentValue_);
            currentValue_ = std::move(filtered);
        } else {
            previousValue_ = std::move(currentValue_);
            currentValue_ = std::move(value);
        }
    }

    ListenerChain<void(T)> set_;
    Filter filter_;
    T currentValue_;
    T previousValue_;
};
