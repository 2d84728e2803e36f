// How one mesh filter of a sliced object came out of a cut: its two filters (on the negative
// part, the object itself, and on the positive copy) and the geometry's status. Depends on
// MeshFilter and MeshSliceOutcome.
#pragma once

#include "platform/render/MeshFilter.h"
#include "platform/slicer/MeshSliceOutcome.h"

namespace Engine {

struct MeshSliceResult {
    MeshSliceOutcome::Status status = MeshSliceOutcome::Status::NotCrossed;
    Ref<MeshFilter> negative;
    Ref<MeshFilter> positive;
};

} // namespace Engine
