// Engine math semantics on top of glm: Euler angles in degrees applied z, then x,
// then y, read back in [0, 360); world axes +Z forward, +X right, +Y up.
// Depends on glm and Color.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/reflect/Color.h"

namespace Engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Vector2Int = glm::ivec2;
using Quaternion = glm::quat;

namespace Math {

inline constexpr float Deg2Rad = 0.017453292519943295f;
inline constexpr float Rad2Deg = 57.29577951308232f;

inline Vector3 Forward() { return {0, 0, 1}; }
inline Vector3 Right() { return {1, 0, 0}; }
inline Vector3 Up() { return {0, 1, 0}; }

Quaternion Identity();
// Rotation of z degrees about Z, then x about X, then y about Y.
Quaternion Euler(const Vector3& degrees);
// Each angle in [0, 360).
Vector3 EulerAngles(const Quaternion& q);
Quaternion AngleAxis(float degrees, const Vector3& axis);
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Up());
float Angle(const Quaternion& a, const Quaternion& b); // degrees
float Repeat(float t, float length);
float DeltaAngle(float from, float to); // shortest signed difference in degrees
float Lerp(float a, float b, float t);  // t clamped to [0, 1]
float Clamp01(float t);
Color Lerp(const Color& a, const Color& b, float t);
bool Approximately(float a, float b);

} // namespace Math
} // namespace Engine
