// A plane as a unit normal and a distance: the points p with dot(normal, p) + distance == 0.
// The slicer's cutting planes and any half-space test. Depends on the engine math.
#pragma once

#include "platform/core/Math.h"

namespace Engine {

struct Plane {
    Vector3 normal{0, 1, 0};
    float distance = 0;

    Plane() = default;
    // `normal` is taken as given; pass a unit vector.
    Plane(Vector3 normal, float distance) : normal(normal), distance(distance) {}
    // Through `point`; the normal is normalised here.
    Plane(Vector3 normal, Vector3 point);

    // Signed: positive on the normal's side.
    float GetDistanceToPoint(const Vector3& p) const { return glm::dot(normal, p) + distance; }
    bool GetSide(const Vector3& p) const { return GetDistanceToPoint(p) > 0; }

    // This plane after `m` moves every point (e.g. a world plane through worldToLocalMatrix() gives
    // the object's local plane); non-uniform scale and shear are handled, the result is normalised.
    Plane Transformed(const glm::mat4& m) const;
};

} // namespace Engine
