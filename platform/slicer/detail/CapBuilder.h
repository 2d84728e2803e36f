// Turns one part's on-plane edges into cap triangles: closed loops, nesting, triangulation in
// the plane's 2D frame. Depends on CapSegment and the engine math.
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/slicer/detail/CapSegment.h"

namespace Engine::detail {

class CapBuilder {
public:
    // `points` are the welded plane points the segments name; `normal` is the plane's.
    CapBuilder(const std::vector<Vector3>& points, const Vector3& normal);

    // Point-id triples, counter-clockwise in Planar() coordinates (so facing +normal as seen by
    // Mesh's convention). Only closed loops are capped.
    std::vector<int32_t> Build(const std::vector<CapSegment>& segments) const;

    // The point in the plane's frame (u, v) with cross(u, v) == normal.
    Vector2 Planar(int32_t point) const { return planar_[static_cast<size_t>(point)]; }

private:
    std::vector<Vector2> planar_;
};

} // namespace Engine::detail
