// Activity<> and Activity<T>: something that is either running or not. Approvers (tryers) may refuse
// each start and stop, listeners hear of them, and Activity<T> keeps the parameter of its latest
// start. Depends on ListenerChain, TryerDelegate and platform/core's Time and Log.
#pragma once

#include <tuple>
#include <utility>

#include "corekit/patterns/Callback.h"
#include "corekit/patterns/ListenerChain.h"
#include "corekit/patterns/TryerDelegate.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

// Contents
//   State           IsActive, LastStartTime, LastEndTime, Parameter
//   Listeners       AddStartListener, RemoveStartListener, AddStopListener, RemoveStopListener
//   Approvers       SetStartTryer, SetStopTryer
//   Starting        TryStart, ForceStart
//   Stopping        TryStop, ForceStop
//
// Stopped -> running: an approved TryStart or any ForceStart. Running -> stopped: an approved TryStop
// or ForceStop. Activity<> can also start again while running, with bypassState.
//
//     Activity<> sprint;
//     sprint.SetStartTryer([&] { return stamina > 0; });
//     sprint.SetStopTryer([] { return true; });
//     sprint.AddStartListener(playDust);
//     if (sprint.TryStart()) ...            // playDust ran; IsActive() is true
template <class... P>
requires(sizeof...(P) <= 1) class Activity {
    static constexpr bool HasParameter = sizeof...(P) == 1;

public:
    // Approves (true) or refuses a start or stop; Activity<T>'s approvers are given the parameter.
    using ActivityTryerDelegate = Callback<bool(P...)>;
    // One approver or several, asked in order.
    using Tryers = ListenerChain<bool(P...)>;
    using Listener = Callback<void()>;

    // ---- State ------------------------------------------------------------------------------
    bool IsActive() const { return isActive_; }
    // Engine game time at which start listeners last ran to the end; 0 until then.
    float LastStartTime() const { return lastStartTime_; }
    // Engine game time at which stop listeners last ran to the end; 0 until then.
    float LastEndTime() const { return lastEndTime_; }
    // The parameter of the latest accepted start, T's default until then; kept after a stop.
    const auto& Parameter() const requires HasParameter { return std::get<0>(parameter_); }

    // ---- Listeners --------------------------------------------------------------------------
    // Start listeners run after the activity became active (and took its parameter), stop listeners
    // after it stopped, first added first. Removing takes out the last equal entry.
    void AddStartListener(Listener listener) { startCallbacks_.Add(std::move(listener)); }
    void RemoveStartListener(const Listener& listener) { startCallbacks_.Remove(listener); }
    void AddStopListener(Listener listener) { stopCallbacks_.Add(std::move(listener)); }
    void RemoveStopListener(const Listener& listener) { stopCallbacks_.Remove(listener); }

    // ---- Approvers --------------------------------------------------------------------------
    // Replace the whole approver chain: one approver, several, or none (nullptr) to empty it.
    // Approvers are asked first added first; the first that answers false refuses, and the ones
    // after it are not asked.
    void SetStartTryer(Tryers tryer) { startTryers_ = std::move(tryer); }
    void SetStopTryer(Tryers tryer) { stopTryers_ = std::move(tryer); }

    // ---- Starting ---------------------------------------------------------------------------
    // Starts when the start approvers agree and returns whether it did. Refuses at once while running,
    // unless `bypassState`. Without any start approver it logs a warning and refuses: an activity that
    // nobody checks does not start.
    bool TryStart(bool bypassState = false) requires(!HasParameter) {
        if (isActive_ && !bypassState) return false;
        return AskAndStart();
    }
    // Starts without asking. Does nothing while running, unless `bypassState`: then the start
    // listeners run again and LastStartTime moves on.
    void ForceStart(bool bypassState = false) requires(!HasParameter) {
        if (isActive_ && !bypassState) return;
        Start();
    }

    // Starts with `newParameter` when the start approvers, given it, agree. Refuses while running,
    // and without any start approver (with the warning). A refused start keeps the old parameter.
    bool TryStart(P... newParameter) requires HasParameter {
        if (isActive_) return false;
        return AskAndStart(newParameter...);
    }
    // Starts with `newParameter` without asking; while running does nothing and keeps the old one.
    void ForceStart(P... newParameter) requires HasParameter {
        if (isActive_) return;
        Start(newParameter...);
    }

    // ---- Stopping ---------------------------------------------------------------------------
    // Stops when the stop approvers (given the current parameter) agree. Refuses silently when not
    // running or without any stop approver: such an activity stops only by ForceStop.
    bool TryStop() {
        if (!isActive_) return false;
        const auto approvers = stopTryers_.Current();
        if (approvers.Empty()) return false;
        const bool approved =
            std::apply([&](const P&... parameter) { return CallStopApprovers(approvers, parameter...); }, parameter_);
        if (!approved) return false;
        Stop();
        return true;
    }
    // Stops without asking; nothing when not running.
    void ForceStop() {
        if (!isActive_) return;
        Stop();
    }

    // A listener or approver that throws ends the operation and the exception passes on; the state
    // has changed before listeners run, so it stays changed, without a new time stamp.

private:
    using Snapshot = typename Tryers::Snapshot;

    static bool CallStartApprovers(const Snapshot& approvers, const P&... newParameter) {
        return approvers.Approves(newParameter...);
    }
    static bool CallStopApprovers(const Snapshot& approvers, const P&... newParameter) {
        return approvers.Approves(newParameter...);
    }

    // One read of the approvers serves both the emptiness test and the asking.
    bool AskAndStart(const P&... newParameter) {
        const auto approvers = startTryers_.Current();
        if (approvers.Empty()) {
            Engine::Log::Warning("[Activity] - You tried to start an activity which has no tryer (if no one checks "
                                 "if the activity can start, it won't start).");
            return false;
        }
        if (!CallStartApprovers(approvers, newParameter...)) return false;
        Start(newParameter...);
        return true;
    }

    void Start(const P&... newParameter) {
        parameter_ = std::tuple<P...>(newParameter...);
        isActive_ = true;
        const auto listeners = startCallbacks_.Current();
        if (listeners.Empty()) return;
        listeners();
        lastStartTime_ = Engine::Time::time();
    }

    void Stop() {
        isActive_ = false;
        const auto listeners = stopCallbacks_.Current();
        if (listeners.Empty()) return;
        listeners();
        lastEndTime_ = Engine::Time::time();
    }

    float lastStartTime_ = 0;
    float lastEndTime_ = 0;
    Tryers startTryers_;
    Tryers stopTryers_;
    ListenerChain<void()> startCallbacks_;
    ListenerChain<void()> stopCallbacks_;
    std::tuple<P...> parameter_{};
    bool isActive_ = false;
};
