// The procedural meshes scenes name as primitives: cube, sphere, cylinder,
// plane, quad, capsule, each with normals and uv. Depends on Mesh.
#pragma once

#include <memory>
#include <string>

#include "platform/render/Mesh.h"

namespace Engine {

class MeshPrimitives {
public:
    static std::unique_ptr<Mesh> Cube();     // 1 unit, one uv square per face
    static std::unique_ptr<Mesh> Sphere();   // diameter 1
    static std::unique_ptr<Mesh> Cylinder(); // diameter 1, height 2, capped
    static std::unique_ptr<Mesh> Plane();    // 10 x 10 units on XZ facing +Y
    static std::unique_ptr<Mesh> Quad();     // 1 x 1 on XY facing -Z (towards a default camera)
    static std::unique_ptr<Mesh> Capsule();  // diameter 1, height 2
    // By name ("cube", "sphere"...); null for an unknown name.
    static std::unique_ptr<Mesh> Create(const std::string& name);
};

} // namespace Engine
