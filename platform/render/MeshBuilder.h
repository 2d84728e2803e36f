// Closed meshes made in code: a lathe (a profile turned around Y), an extrusion (an outline with holes
// pushed along Z) and a rounded box, with smooth or creased normals and uv whose v follows the height.
// Depends on Mesh and the engine math.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/render/Mesh.h"

namespace Engine {

class MeshBuilder {
public:
    // Where two neighbouring faces of a profile or outline meet at more than this angle the normals
    // split (a hard edge); below it they are averaged (smooth). 0 makes every edge hard.
    static constexpr float DefaultCreaseDegrees = 35;

    // Turns `profile`, points (radius, height) walked along the surface from the bottom to the top, around
    // the Y axis in `segments` steps. Ends off the axis are capped with a flat disc, so the mesh is closed.
    // u runs once around (0 and 1 on the seam at +Z), v from 0 at the lowest point to 1 at the highest,
    // so a band of v rows is a band of heights. Throws std::invalid_argument for fewer than 2 distinct
    // points, a negative radius, fewer than 3 segments or a profile with no height.
    static std::unique_ptr<Mesh> Lathe(std::span<const Vector2> profile, int32_t segments,
                                       float creaseDegrees = DefaultCreaseDegrees, std::string name = "Lathe");

    // Pushes `outline` (points in XY, either winding) with `holes` through it along Z, from -depth/2 to
    // +depth/2, and caps both ends. v is the height: (y - lowest y) / outline height on every face; u runs
    // along each contour on the walls and across X on the caps. Throws std::invalid_argument for an outline
    // or hole of fewer than 3 points, no area, or a depth that is not positive.
    static std::unique_ptr<Mesh> Extrude(std::span<const Vector2> outline,
                                         const std::vector<std::vector<Vector2>>& holes, float depth,
                                         float creaseDegrees = DefaultCreaseDegrees, std::string name = "Extrusion");

    // A box of `size` around the origin whose edges and corners are rounded with `radius` (clamped to half
    // the smallest side; 0 gives a plain box), each rounding in `steps` facets, normals smooth across them.
    // v is the height, (y + size.y / 2) / size.y; u runs across each face. Throws std::invalid_argument for
    // a size that is not positive or fewer than 1 step.
    static std::unique_ptr<Mesh> RoundedBox(Vector3 size, float radius, int32_t steps,
                                            std::string name = "Rounded box");

    // Outline helpers, counter-clockwise.
    static std::vector<Vector2> Circle(Vector2 centre, float radius, int32_t segments);
    // A `size` rectangle centred on `centre` whose corners are quarter circles of `radius` (0: sharp).
    static std::vector<Vector2> RoundedRect(Vector2 centre, Vector2 size, float radius, int32_t cornerSegments);
};

} // namespace Engine
