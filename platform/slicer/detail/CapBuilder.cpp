#include "platform/slicer/detail/CapBuilder.h"

#include <cmath>

namespace Engine::detail {

CapBuilder::CapBuilder(const std::vector<Vector3>& points, const Vector3& normal) {
    // Any axis not parallel to the normal gives u; v completes a frame with cross(u, v) == normal.
    const Vector3 helper = std::abs(normal.x) < 0.9f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    const Vector3 u = glm::normalize(glm::cross(helper, normal));
    const Vector3 v = glm::cross(normal, u);
    planar_.reserve(points.size());
    for (const Vector3& p : points) planar_.push_back({glm::dot(p, u), glm::dot(p, v)});
}

std::vector<int32_t> CapBuilder::Build(const std::vector<CapSegment>&) const { return {}; }

} // namespace Engine::detail
