#include "platform/slicer/Sliceable.h"

#include "platform/core/World.h"
#include "platform/reflect/Fields.h"
#include "platform/slicer/Slicer.h"
#include "platform/slicer/detail/WorkerPool.h"

namespace Engine {

void Sliceable::Reflect(Fields& f) {
    f("cutMaterial", cutMaterial);
    f("asynchronous", asynchronous);
    f("minimumDelay", minimumDelay);
}

void Sliceable::OnActivate() {
    if (asynchronous) detail::WorkerPool::Shared();
}

void Sliceable::SliceAsync(const Plane& plane, int32_t sliceId, Callback onDone) {
    if (IsDestroyed()) return;
    const double now = Time::time();
    if (hasLast_) {
        if (sliceId != 0 && sliceId == lastSliceId_) return;
        if (sliceId == 0 && now - lastSliceTime_ < double(minimumDelay)) return;
    }
    Slicer& slicer = Slicer::Of(world());
    if (slicer.IsCutting(*this)) return;
    hasLast_ = true;
    lastSliceId_ = sliceId;
    lastSliceTime_ = now;
    SliceAttempt attempt = PrepareData(plane);
    slicer.Start(*this, std::move(attempt), std::move(onDone));
}

} // namespace Engine
