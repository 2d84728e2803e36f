// A screen position turned into the world point where the camera's ray through it meets a
// plane. The ray's line counts, so a plane behind the camera is met behind it, and a ray
// parallel to the plane gives the ray's origin. Depends on platform/render (Camera).
#pragma once

#include "platform/core/Math.h"
#include "platform/render/Camera.h"

namespace CoreKit {

class CameraExtensions {
public:
    CameraExtensions() = delete;

    // On the plane world z = `z`. `screenPosition` is in pixels; for this perspective camera
    // its z does not move the ray.
    static Engine::Vector3 GetWorldPositionOnPlane(const Engine::Camera& camera, const Engine::Vector3& screenPosition,
                                                   float z);
    // On the plane through inPoint with the normal inNormal (normalised here).
    static Engine::Vector3 GetWorldPositionOnPlane(const Engine::Camera& camera, const Engine::Vector3& screenPosition,
                                                   const Engine::Vector3& inNormal, const Engine::Vector3& inPoint);
};

} // namespace CoreKit
