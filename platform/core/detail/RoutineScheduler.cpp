#include "platform/core/detail/RoutineScheduler.h"

#include <algorithm>

#include "platform/core/CallbackGuard.h"

namespace Engine::detail {

namespace {
constexpr double WaitEpsilon = 1e-6; // waits are authored as 32-bit floats
} // namespace

RoutineScheduler::~RoutineScheduler() { DestroyAll(); }

void RoutineScheduler::DestroyAll() {
    for (auto& r : routines_) {
        if (r->handle) r->handle.destroy();
    }
    routines_.clear();
}

void RoutineScheduler::Start(Component& owner, std::string name, Routine::Handle h) {
    routines_.push_back(std::make_unique<State>(State{&owner, std::move(name), h}));
    Resume(*routines_.back());
}

void RoutineScheduler::Resume(State& r) {
    r.running = true;
    r.handle.promise().wait = RoutineWait::None;
    r.handle.resume();
    r.running = false;
    if (auto error = r.handle.promise().error) {
        r.handle.promise().error = nullptr;
        r.stopped = true;
        CallbackGuard::Report(r.owner, "routine " + r.name, error);
    }
    if (r.handle.done()) r.stopped = true;
    if (r.stopped) {
        r.handle.destroy();
        r.handle = {};
    }
}

void RoutineScheduler::Stop(const Component& owner, std::string_view name, bool all) {
    for (auto& r : routines_) {
        if (r->owner != &owner || r->stopped || (!all && r->name != name)) continue;
        r->stopped = true;
        // A routine that stops itself is torn down once it suspends.
        if (!r->running && r->handle) {
            r->handle.destroy();
            r->handle = {};
        }
    }
}

bool RoutineScheduler::Has(const Component& owner, std::string_view name) const {
    for (auto& r : routines_) {
        if (r->owner == &owner && !r->stopped && r->name == name) return true;
    }
    return false;
}

void RoutineScheduler::ResumeReady(RoutineWait kind, const Clock& clock) {
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        State& r = *routines_[i];
        if (r.stopped || r.running || !r.handle) continue;
        auto& p = r.handle.promise();
        bool ready = false;
        if (kind == RoutineWait::FixedStep) {
            ready = p.wait == RoutineWait::FixedStep && clock.fixedStepCount > p.afterStep;
        } else if (p.wait == RoutineWait::Frame) {
            ready = clock.frameCount > p.afterFrame;
        } else if (p.wait == RoutineWait::Seconds) {
            ready = clock.frameCount > p.afterFrame && clock.time + WaitEpsilon >= p.wakeTime;
        }
        if (ready) Resume(r);
    }
    Sweep();
}

void RoutineScheduler::Sweep() {
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](auto& r) { return r->stopped && !r->running && !r->handle; }),
                    routines_.end());
}

} // namespace Engine::detail
