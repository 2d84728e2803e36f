// The slicer of one World (made on first use, Slicer::Of(world)): starts accepted cuts, hands
// their plain copies to the kit's workers and, in the next frame's update on the main thread (the
// input stage, before the physics steps), puts them in place and answers them, waiting for a
// worker that has not finished, so a cut lands in the same frame however busy the machine is. A
// cut whose object went meanwhile is dropped. Depends on platform/core (System, World) and the kit.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/System.h"
#include "platform/slicer/Sliceable.h"

namespace Engine {

namespace detail {
struct SliceWork;
}

class Slicer final : public System {
public:
    // Seconds spent on the last finished cut, on the main thread and on the worker.
    struct Timing {
        double copyOut = 0; // main: meshes shared out, planes found
        double apply = 0;   // main: copy made, meshes, materials and shapes swapped in
        double cut = 0;     // worker: the geometry
        double shapes = 0;  // worker: collider shapes of both parts
        double wait = 0;    // main: waiting for the worker (or doing its work) when the cut was due
    };

    static Slicer& Of(World& world);
    explicit Slicer(World& world);
    ~Slicer() override;
    Slicer(const Slicer&) = delete;
    Slicer& operator=(const Slicer&) = delete;

    void Run(FrameStage stage) override;

    // Called by Sliceable for an accepted request.
    void Start(Sliceable& owner, SliceAttempt attempt, Sliceable::Callback onDone);
    bool IsCutting(const Sliceable& owner) const;
    size_t PendingCount() const { return jobs_.size(); }
    // Blocks until the workers have finished every cut started so far (they are still put in
    // place at the next frame's update, not sooner). For tests and benchmarks.
    void WaitForWorkers();
    const Timing& lastTiming() const { return timing_; }

private:
    struct Job {
        Ref<Sliceable> owner;
        SliceAttempt attempt;
        Sliceable::Callback onDone;
        std::shared_ptr<detail::SliceWork> work;
        double copyOut = 0;
        uint64_t frame = 0; // of the request; the cut is put in place at the next one
        double wait = 0;
    };
    void Finish(Job& job);
    static void Answer(Sliceable& owner, const Sliceable::Callback& onDone, const SliceResult& result);

    World& world_;
    std::vector<Job> jobs_;
    Timing timing_;
};

} // namespace Engine
