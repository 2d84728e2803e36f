// Directions and facings between two points, and positions on a ring around a point.
// Stateless. Depends on the engine math.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace CoreKit {

class MathUtils {
public:
    MathUtils() = delete;

    // The unit vector from start to target, flattened to the horizontal with flatY; a
    // difference of length at most 0.00001 gives the zero vector.
    static Engine::Vector3 GetDirection(const Engine::Vector3& target, const Engine::Vector3& start, bool flatY);
    // The rotation looking along GetDirection with world up as up; identity for a zero direction.
    static Engine::Quaternion LookAt(const Engine::Vector3& target, const Engine::Vector3& start, bool flatY);
    // Ring number `step` of a layout whose rings lie one diameter (2 radius) apart and each hold
    // initialAmount more points than the one inside: initialAmount x step points, evenly spaced in
    // the horizontal plane through startPosition at distance 2 x step x radius: the first at -45
    // degrees from +X towards +Z, each next one a share of the circle further back. Empty when
    // there would be fewer than one.
    static std::vector<Engine::Vector3> GetCircularPositions(const Engine::Vector3& startPosition,
                                                             int32_t initialAmount, float radius, int32_t step);
};

} // namespace CoreKit
