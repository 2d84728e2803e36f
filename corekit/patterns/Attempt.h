// Attempt<Args...>: a one-shot action gated by a tryer; each Try asks it and, when it agrees, tells
// the listeners, passing the try's arguments (none, one or two) to both. Depends on ListenerChain,
// TryerDelegate and platform/core's Time.
#pragma once

#include <utility>

#include "corekit/patterns/Callback.h"
#include "corekit/patterns/ListenerChain.h"
#include "corekit/patterns/TryerDelegate.h"
#include "platform/core/Time.h"

// Contents
//   Tryer           SetTryer
//   Listeners       AddListener, RemoveListener
//   Trying          Try, LastExecutionTime
//
//     Attempt<int> buy;
//     buy.SetTryer([&](int price) { return coins >= price; });
//     buy.AddListener([&](int price) { coins -= price; });
//     buy.Try(30);                          // true, and the listener paid
template <class... Args> class Attempt {
public:
    // Approves (true) or refuses a try, given the try's arguments (TryerDelegate for Attempt<>).
    using GenericTryerDelegate = Callback<bool(Args...)>;
    // One tryer or several, asked in order.
    using Tryers = ListenerChain<bool(Args...)>;
    using Listener = Callback<void(Args...)>;

    // ---- Tryer ------------------------------------------------------------------------------
    // Replaces the tryer: one, several, or none (nullptr). With several, every one is asked, first
    // added first, and the last one's answer alone decides (unlike activity approvers, which stop
    // at the first no).
    void SetTryer(Tryers newTryer) { tryer_ = std::move(newTryer); }

    // ---- Listeners --------------------------------------------------------------------------
    // Appends a listener (duplicates allowed); removing takes out the last equal entry.
    void AddListener(Listener listener) { listeners_.Add(std::move(listener)); }
    void RemoveListener(const Listener& listener) { listeners_.Remove(listener); }

    // ---- Trying -----------------------------------------------------------------------------
    // Without a tryer, refuses (false). Otherwise asks the tryer with `args`; when it agrees, calls
    // every listener, first added first, with `args`, records the engine game time if there was
    // any listener, and returns true. A tryer or listener that throws ends the try and the
    // exception passes on, without a new time stamp.
    bool Try(const Args&... args) {
        const auto tryer = tryer_.Current();
        if (tryer.Empty() || !*tryer(args...)) return false;
        const auto listeners = listeners_.Current();
        if (!listeners.Empty()) {
            listeners(args...);
            lastExecutionTime_ = Engine::Time::time();
        }
        return true;
    }

    // Engine game time of the last approved try that had listeners; 0 until then.
    float LastExecutionTime() const { return lastExecutionTime_; }

private:
    Tryers tryer_;
    ListenerChain<void(Args...)> listeners_;
    float lastExecutionTime_ = 0;
};
