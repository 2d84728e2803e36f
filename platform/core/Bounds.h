// An axis-aligned box given by its corners: mesh, renderer and collider bounds.
// Depends on the engine math.
#pragma once

#include <glm/glm.hpp>

#include "platform/core/Math.h"

namespace Engine {

struct Bounds {
    Vector3 min{0, 0, 0};
    Vector3 max{0, 0, 0};

    Vector3 center() const { return (min + max) * 0.5f; }
    Vector3 size() const { return max - min; }
    Vector3 extents() const { return (max - min) * 0.5f; }
    bool Contains(const Vector3& p) const;
    bool Intersects(const Bounds& o) const;
    void Encapsulate(const Vector3& p);
    // The box around this one after `m` moves it (the box of its eight moved corners).
    Bounds Transformed(const glm::mat4& m) const;
};

} // namespace Engine
