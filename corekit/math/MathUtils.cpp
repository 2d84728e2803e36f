#include "corekit/math/MathUtils.h"

#include <cmath>

namespace CoreKit {
using Engine::Quaternion;
using Engine::Vector3;
namespace Math = Engine::Math;

namespace {

constexpr float NormalizeEpsilon = 0.00001f;
constexpr float TwoPi = 6.2831855f;

Vector3 Normalized(const Vector3& v) {
    const float length = glm::length(v);
    return length > NormalizeEpsilon ? v / length : Vector3(0);
}

// The engine's look rotation, which has no answer for a zero direction, made total.
Quaternion LookAlong(const Vector3& direction) {
    if (glm::length(direction) <= NormalizeEpsilon) return Math::Identity();
    return Math::LookRotation(direction, Math::Up());
}

} // namespace

Vector3 MathUtils::GetDirection(const Vector3& target, const Vector3& start, bool flatY) {
    Vector3 d = target - start;
    if (flatY) d.y = 0;
    return Normalized(d);
}

Quaternion MathUtils::LookAt(const Vector3& target, const Vector3& start, bool flatY) {
    return LookAlong(GetDirection(target, start, flatY));
}

std::vector<Vector3> MathUtils::GetCircularPositions(const Vector3& startPosition, int32_t initialAmount, float radius,
                                                     int32_t step) {
    // In 64 bits: large arguments must not wrap into a small positive count.
    const int64_t count = int64_t{initialAmount} * step;
    std::vector<Vector3> positions;
    if (count < 1) return positions;
    const float distance = static_cast<float>(step) * radius * 2;
    const float angleStep = TwoPi / static_cast<float>(count);
    positions.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        const float a = -static_cast<float>(i) * angleStep;
        const Quaternion facing = LookAlong({std::cos(a) * radius, 0, std::sin(a) * radius});
        // Forward plus right: the radial direction turned 45 degrees clockwise.
        const Vector3 direction = Normalized(facing * Math::Forward() + facing * Math::Right());
        positions.push_back(startPosition + distance * direction);
    }
    return positions;
}

} // namespace CoreKit
