// Message<Args...>: a broadcast point. Code that wants to hear of an event adds a listener, code
// that raises it sends the message, and every listener runs at once in the order it was added.
// Depends on ListenerChain and platform/core's Time for the send time of Message<>.
#pragma once

#include <type_traits>
#include <utility>

#include "corekit/patterns/Callback.h"
#include "corekit/patterns/ListenerChain.h"
#include "platform/core/Time.h"

// Contents
//   Listeners       AddListener, RemoveListener, Clear
//   Sending         Send, LastCallTime
//
// Message<> carries no arguments and remembers when it was last sent; Message<T>, Message<T, TV>
// and Message<T, TV, TK> pass one, two or three arguments to their listeners and keep no time.
//
//     Message<int> scored;
//     Callback<void(int)> show = [&](int points) { label.text = std::to_string(points); };
//     scored.AddListener(show);
//     scored.AddListener({hud, &Hud::OnScored});   // a member function on a target
//     scored.Send(120);                            // show, then hud.OnScored
//     scored.RemoveListener(show);
template <class... Args> class Message {
public:
    using Listener = Callback<void(Args...)>;

    // ---- Listeners --------------------------------------------------------------------------
    // Appends a listener; one added twice is called twice per send. An empty one changes nothing.
    void AddListener(Listener callback) { callbacks_.Add(std::move(callback)); }

    // Takes out the most recently added entry equal to `callback` (same function, same target);
    // nothing when it is not there.
    void RemoveListener(const Listener& callback) { callbacks_.Remove(callback); }

    // Removes every listener. The last send time stays.
    void Clear() { callbacks_.Clear(); }

    // ---- Sending ----------------------------------------------------------------------------
    // Calls every listener, first added first, with the same arguments. Without listeners it does
    // nothing at all; with some, Message<> first records the engine game time as its send time.
    // The send walks the listeners stored when it began: a listener that adds, removes or clears
    // changes the next send, not this one. A listener that throws ends the send, and the exception
    // passes to the caller (the send time is already recorded).
    void Send(const Args&... args) {
        const auto listeners = callbacks_.Current();
        if (listeners.Empty()) return;
        if constexpr (sizeof...(Args) == 0) callTime_ = Engine::Time::time();
        listeners(args...);
    }

    // Engine game time of the last send that reached at least one listener; 0 before that.
    float LastCallTime() const requires(sizeof...(Args) == 0) { return callTime_; }

private:
    struct NoTime {};

    ListenerChain<void(Args...)> callbacks_;
    [[no_unique_address]] std::conditional_t<sizeof...(Args) == 0, float, NoTime> callTime_{};
};
