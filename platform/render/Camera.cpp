/*
 * Turns a transform and a vertical field of view into the matrices for drawing and the conversions
 * between pixels and world points. The projection and the conversions read the screen size at call
 * time, so a resize needs no call here. ViewDirection undoes the perspective for a pixel, both
 * screen-to-world methods scale and rotate its result, and WorldToScreenPoint runs the same
 * arithmetic backwards.
 */
#include "platform/render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/reflect/Fields.h"

namespace Engine {
namespace {
// Without an Input (tests, tools) the default portrait screen.
Vector2 ScreenSize() {
    const int32_t w = Input::screenWidth(), h = Input::screenHeight();
    return w > 0 && h > 0 ? Vector2(static_cast<float>(w), static_cast<float>(h)) : Vector2(540, 960);
}
} // namespace

void Camera::Reflect(Fields& f) {
    f("fieldOfView", fieldOfView);
    f("nearClipPlane", nearClipPlane);
    f("farClipPlane", farClipPlane);
    f("backgroundColor", backgroundColor);
    f("isMain", isMain);
}

Ref<Camera> Camera::Main() {
    World* w = World::CurrentOrNull();
    if (!w) return {};
    for (auto& c : w->FindAll<Camera>()) {
        if (c->enabled() && c->isMain) return c;
    }
    return {};
}

float Camera::aspect() const {
    const Vector2 s = ScreenSize();
    return s.x / s.y;
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    // Position and rotation alone: the object's scale is left out, so it cannot stretch the
    // picture.
    const glm::mat4 world = glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation());
    // Our camera looks along +Z; GL's looks along -Z, so mirror z.
    return glm::scale(glm::mat4(1), Vector3(1, 1, -1)) * glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix() const {
    return glm::perspective(fieldOfView * Math::Deg2Rad, aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::ViewDirection(const Vector2& screen) const {
    const Vector2 s = ScreenSize();
    const float ty = std::tan(fieldOfView * Math::Deg2Rad * 0.5f);
    // On a 540 by 960 screen, (270, 960) gives nx 0 and ny 1, so at 60 degrees the result is about
    // (0, 0.577, 1).
    const float nx = screen.x / s.x * 2 - 1, ny = screen.y / s.y * 2 - 1;
    return {nx * ty * (s.x / s.y), ny * ty, 1};
}

Ray Camera::ScreenPointToRay(const Vector2& screen) const {
    const Vector3 local = ViewDirection(screen);
    const Quaternion q = transform().rotation();
    // With z = 1, multiplying by nearClipPlane lands on the near plane; a normalised direction
    // would fall short of it off-centre.
    return {transform().position() + q * (local * nearClipPlane), glm::normalize(q * local)};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    const Vector3 local = ViewDirection({screen.x, screen.y}) * screen.z;
    return transform().position() + transform().rotation() * local;
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Vector3 local = glm::inverse(transform().rotation()) * (world - transform().position());
    const Vector2 s = ScreenSize();
    const float ty = std::tan(fieldOfView * Math::Deg2Rad * 0.5f);
    // A point in the camera's own plane has no projection. Points behind the camera pass through,
    // with negative z.
    if (std::abs(local.z) < 1e-12f) return {0, 0, 0};
    const float nx = local.x / (local.z * ty * (s.x / s.y)), ny = local.y / (local.z * ty);
    return {(nx + 1) * 0.5f * s.x, (ny + 1) * 0.5f * s.y, local.z};
}

} // namespace Engine
