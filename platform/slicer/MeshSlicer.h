// Cuts a SliceMesh by a plane into two capped parts. Pure function of its inputs: no engine
// objects, no shared state, safe on any thread. Depends on Plane, SliceMesh, CapOptions.
#pragma once

#include <cstddef>

#include "platform/core/Plane.h"
#include "platform/slicer/CapOptions.h"
#include "platform/slicer/MeshSliceOutcome.h"
#include "platform/slicer/SliceMesh.h"

namespace Engine {

class MeshSlicer {
public:
    // Beyond this the cut is refused: a worker should not stall on one object for seconds.
    static constexpr size_t MaxTriangles = 2'000'000;

    // `localPlane` is in the mesh's own space (Plane::Transformed moves a world plane there); a
    // non-unit normal is normalised.
    // Refuses with TooLarge, NotCrossed (all on one side, or only touching) or Invalid (bad
    // indices, non-finite values, mismatched arrays); never throws for bad input.
    static MeshSliceOutcome Cut(const SliceMesh& mesh, const Plane& localPlane, const CapOptions& cap = {});
};

} // namespace Engine
