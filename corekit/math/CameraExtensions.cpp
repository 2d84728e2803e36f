/*
 * Finds where a camera ray meets a plane. Both public overloads reduce their plane to a normal and
 * an offset, then leave the intersection to Meet.
 */
#include "corekit/math/CameraExtensions.h"

namespace CoreKit {
using Engine::Vector3;

namespace {

Vector3 Normalized(const Vector3& v) {
    const float length = glm::length(v);
    return length > 0.00001f ? v / length : Vector3(0);
}

// The plane as normal and offset: points p with dot(normal, p) + offset = 0.
Vector3 Meet(const Engine::Ray& ray, const Vector3& normal, float offset) {
    const float along = glm::dot(ray.direction, normal);
    // With origin (0, 0, -10), direction and normal (0, 0, 1) and offset -5, this gives -(-10 - 5)
    // / 1 = 15, the point at z 5. The parallel case must be caught before the division.
    const float distance = Engine::Math::Approximately(along, 0) ? 0 : -(glm::dot(ray.origin, normal) + offset) / along;
    return ray.GetPoint(distance);
}

} // namespace

Vector3 CameraExtensions::GetWorldPositionOnPlane(const Engine::Camera& camera, const Vector3& screenPosition,
                                                  float z) {
    const Vector3 normal = Engine::Math::Forward();
    return Meet(camera.ScreenPointToRay({screenPosition.x, screenPosition.y}), normal,
                -glm::dot(normal, Vector3(0, 0, z)));
}

Vector3 CameraExtensions::GetWorldPositionOnPlane(const Engine::Camera& camera, const Vector3& screenPosition,
                                                  const Vector3& inNormal, const Vector3& inPoint) {
    // An inNormal too short to normalise becomes zero, which Meet treats as parallel, giving the
    // ray's origin.
    const Vector3 normal = Normalized(inNormal);
    return Meet(camera.ScreenPointToRay({screenPosition.x, screenPosition.y}), normal, -glm::dot(normal, inPoint));
}

} // namespace CoreKit
