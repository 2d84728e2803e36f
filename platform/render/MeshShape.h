// Shapes of a mesh that let drawing take a shortcut: faces with one normal each, a closed box that
// is its own bounds. Depends on Mesh.
#pragma once

namespace Engine {

class Mesh;

struct MeshShape {
    // Every triangle's corners share one normal (or the mesh has no normals).
    static bool FacesAreFlat(const Mesh& m);
    // A closed box that is its own bounds: one non-empty sub-mesh whose corners are all corners of the
    // bounds and whose triangles tile the six faces, each with its outward axis as normal.
    static bool IsOwnBoundsBox(const Mesh& m);
};

} // namespace Engine
