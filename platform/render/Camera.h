// A perspective camera looking along its transform's +Z: projection, clear
// colour, the main-camera choice and conversions between screen pixels
// (origin bottom-left, size from Input) and the world. Depends on platform/core, Input and Ray.
#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/render/Ray.h"

namespace Engine {

class Camera : public Component {
public:
    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.78f, 0.86f, 0.92f, 1};
    bool isMain = true;

    void Reflect(Fields& f) override;

    // The first enabled camera marked main on an active object, in creation order; empty if none.
    static Ref<Camera> Main();

    float aspect() const;
    // Camera space as GL expects it (looking down -Z), and the projection for the current screen.
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;

    // A ray from the near plane through the pixel.
    Ray ScreenPointToRay(const Vector2& screen) const;
    // `screen.z` is the distance in front of the camera along its forward axis.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    // Pixels, with z the distance along the forward axis.
    Vector3 WorldToScreenPoint(const Vector3& world) const;

private:
    Vector3 ViewDirection(const Vector2& screen) const; // camera space, z = 1
};

} // namespace Engine
