// What one cut of a SliceMesh returns: a status with a reason, and the two parts.
// Depends on SliceMesh.
#pragma once

#include <cstdint>
#include <string>

#include "platform/slicer/SliceMesh.h"

namespace Engine {

struct MeshSliceOutcome {
    enum class Status : int32_t { Cut, NotCrossed, TooLarge, Invalid };

    Status status = Status::Invalid;
    std::string reason; // empty when cut
    // The part opposite the plane's normal, and the part on its side. Each keeps the input's
    // sub-meshes in order plus one last sub-mesh with the cap triangles (possibly empty).
    SliceMesh negative;
    SliceMesh positive;

    bool Cut() const { return status == Status::Cut; }
};

} // namespace Engine
