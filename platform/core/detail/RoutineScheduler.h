// The world's timed routines: each belongs to a component and has a name, runs its first step when
// it starts and later steps when what it awaits comes (a fixed step, a frame, game seconds).
// A routine that throws is logged and stops. Depends on Routine and Time (Clock).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Routine.h"
#include "platform/core/Time.h"

namespace Engine {
class Component;
}

namespace Engine::detail {

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Takes the coroutine over and runs its first step now; the caller checked that its owner may run.
    void Start(Component& owner, std::string name, Routine::Handle handle);
    // Every routine of that name on `owner`, or every one of its routines when `all`.
    void Stop(const Component& owner, std::string_view name, bool all);
    bool Has(const Component& owner, std::string_view name) const;
    // Resumes the routines waiting for `kind` whose wait is over by `clock`.
    void ResumeReady(RoutineWait kind, const Clock& clock);
    // Forgets routines that stopped and were torn down.
    void Sweep();
    // Destroys every coroutine without running it further: the world is going away.
    void DestroyAll();

private:
    struct State {
        Component* owner;
        std::string name;
        Routine::Handle handle;
        bool running = false;
        bool stopped = false;
    };
    void Resume(State& state);

    std::vector<std::unique_ptr<State>> routines_;
};

} // namespace Engine::detail
