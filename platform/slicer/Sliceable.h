// Base of the scene components that can be cut: the authored settings (cut-face material,
// asynchronous or not, the minimum delay between two cuts), the cut request and its id and delay
// rules; the derived component prepares each accepted attempt and hears when it is done, both on
// the main thread. Depends on platform/core, Material, SliceAttempt and SliceResult.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Plane.h"
#include "platform/render/Material.h"
#include "platform/slicer/SliceAttempt.h"
#include "platform/slicer/SliceResult.h"

namespace Engine {

class Sliceable : public Component {
public:
    using Callback = std::function<void(const SliceResult&)>;

    Ref<Material> cutMaterial; // draws the cut faces, the renderers' last sub-mesh
    bool asynchronous = true;  // cut on a worker and finish in a later frame; else inside the request
    float minimumDelay = 0.5f; // game seconds a request with id 0 waits after the last accepted one

    void Reflect(Fields& f) override;

    // Starts the kit's shared workers if they are not running yet, so a level's first cut does not
    // pay for the threads inside its request.
    void OnActivate() override;

    // Cuts this object and its active descendants by a world plane. Ignored (no answer) when
    // `sliceId` is not 0 and equals the id of the last accepted request, when it is 0 and comes
    // within minimumDelay of that request, and while a cut of this object is under way. An
    // accepted request calls PrepareData at once; a refusal answers at once with a "not cut"
    // result; a cut answers when done. The answer goes to OnSliceFinished, then to `onDone`.
    void SliceAsync(const Plane& plane, int32_t sliceId, Callback onDone);

    // The id of the last accepted request and whether there was one.
    int32_t lastSliceId() const { return lastSliceId_; }
    bool hasSliced() const { return hasLast_; }

protected:
    virtual SliceAttempt PrepareData(const Plane& plane) = 0;
    virtual void OnSliceFinished(const SliceResult& result) = 0;

private:
    friend class Slicer;
    bool hasLast_ = false;
    int32_t lastSliceId_ = 0;
    double lastSliceTime_ = 0;
};

} // namespace Engine
