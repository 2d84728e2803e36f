#include "platform/slicer/Slicer.h"

#include <chrono>
#include <exception>

#include "platform/core/CallbackGuard.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/slicer/detail/SliceWork.h"
#include "platform/slicer/detail/WorkerPool.h"

namespace Engine {

namespace {
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
} // namespace

Slicer& Slicer::Of(World& world) { return world.OwnedSystem<Slicer>(world); }

Slicer::Slicer(World& world) : world_(world) { world.AddSystem(*this); }

Slicer::~Slicer() {
    // Work still queued is skipped; work under way finishes on its worker and frees itself there.
    for (Job& j : jobs_)
        j.work->dropped.store(true, std::memory_order_release);
    world_.RemoveSystem(*this);
}

bool Slicer::IsCutting(const Sliceable& owner) const {
    for (const Job& j : jobs_) {
        if (j.owner.Get() == &owner) return true;
    }
    return false;
}

void Slicer::Answer(Sliceable& owner, const Sliceable::Callback& onDone, const SliceResult& result) {
    const Ref<Sliceable> alive(&owner);
    CallbackGuard::Run(&owner, "OnSliceFinished", [&] { owner.OnSliceFinished(result); });
    if (!onDone || !alive) return;
    CallbackGuard::Run(&owner, "SliceAsync callback", [&] { onDone(result); });
}

void Slicer::Start(Sliceable& owner, SliceAttempt attempt, Sliceable::Callback onDone) {
    const auto& manager = attempt.componentManager;
    std::string reason;
    if (!manager || !manager->CanCut(&reason)) {
        if (!manager) reason = "no component manager";
        Log::Info("Sliceable on '" + owner.sceneObject().name() + "': not cut: " + reason);
        SliceResult none;
        none.additionalData = attempt.additionalData;
        Answer(owner, onDone, none);
        return;
    }
    const double start = Now();
    Job job{Ref<Sliceable>(&owner), std::move(attempt), std::move(onDone), nullptr, 0, world_.clock().frameCount, 0};
    job.work = job.attempt.componentManager->CopyOut({});
    job.work->alongside = std::move(job.attempt.onWorker);
    job.copyOut = Now() - start;
    if (!owner.asynchronous) {
        job.work->Run();
        Finish(job);
        return;
    }
    // The main thread runs the work itself when it is due if no worker has begun it (or there are none).
    detail::WorkerPool::Shared().Post([work = job.work] { work->Run(); });
    jobs_.push_back(std::move(job));
}

void Slicer::WaitForWorkers() { detail::WorkerPool::Shared().WaitIdle(); }

void Slicer::Run(FrameStage stage) {
    if (stage != FrameStage::Input || jobs_.empty()) return;
    // Taken out first: an answer may start another cut. Every cut requested in an earlier frame is
    // due now, finished or not: when it lands must not depend on how fast the worker was.
    const uint64_t frame = world_.clock().frameCount;
    std::vector<Job> ready;
    for (size_t i = 0; i < jobs_.size();) {
        Job& j = jobs_[i];
        if (!j.owner || j.owner->IsDestroyed()) {
            j.work->dropped.store(true, std::memory_order_release);
            jobs_.erase(jobs_.begin() + std::ptrdiff_t(i));
        } else if (j.frame < frame) {
            const double start = Now();
            j.work->RunOrWait();
            j.wait = Now() - start;
            ready.push_back(std::move(j));
            jobs_.erase(jobs_.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    for (Job& j : ready) {
        if (j.owner) Finish(j);
    }
}

void Slicer::Finish(Job& job) {
    Sliceable& owner = *job.owner;
    detail::SliceWork& work = *job.work;
    SliceResult result;
    const double start = Now();
    if (!work.error.empty()) {
        Log::Error("Sliceable on '" + owner.sceneObject().name() + "': the cut failed: " + work.error);
    } else if (work.AnyCut()) {
        try {
            result = job.attempt.componentManager->Apply(work, owner.cutMaterial);
        } catch (const std::exception& e) {
            Log::Error("Sliceable on '" + owner.sceneObject().name() +
                       "': the cut could not be put in place: " + e.what());
            result = {};
        }
    }
    timing_ = {job.copyOut, Now() - start, work.cutSeconds, work.shapeSeconds, job.wait};
    if (result.sliced) {
        // The copy remembers the cut too, so the same knife leaves both parts alone.
        if (Ref<Sliceable> twin = result.positive->GetComponent<Sliceable>()) {
            twin->hasLast_ = owner.hasLast_;
            twin->lastSliceId_ = owner.lastSliceId_;
            twin->lastSliceTime_ = owner.lastSliceTime_;
        }
    }
    result.additionalData = job.attempt.additionalData;
    Answer(owner, job.onDone, result);
}

} // namespace Engine
