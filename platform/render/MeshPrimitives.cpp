#include "platform/render/MeshPrimitives.h"

#include <cmath>
#include <numbers>

namespace Engine {
namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// v, n and uv run in parallel: the same index in each describes one vertex, and tris holds three
// such indices per triangle.
struct Builder {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int32_t> tris;

    int32_t Add(const Vector3& p, const Vector3& normal, const Vector2& t) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(t);
        return static_cast<int32_t>(v.size()) - 1;
    }
    // Winding follows the intended normals, so each generator need not get it right by hand.
    void Triangle(int32_t a, int32_t b, int32_t c) {
        const Vector3 face = glm::cross(v[b] - v[a], v[c] - v[a]);
        // A negative dot means the corners run against the summed normals, so swapping two of them
        // turns the face round. A triangle with no area, as at the sphere's top pole, gives 0 and
        // keeps its order.
        if (glm::dot(face, n[a] + n[b] + n[c]) < 0) std::swap(b, c);
        tris.insert(tris.end(), {a, b, c});
    }
    // A rows x cols vertex grid starting at `first`, row-major.
    void Grid(int32_t first, int32_t rows, int32_t cols) {
        for (int32_t r = 0; r + 1 < rows; ++r) {
            for (int32_t c = 0; c + 1 < cols; ++c) {
                const int32_t i = first + r * cols + c;
                // With first 0 and a 2 x 2 grid the cell becomes 0,1,2 and 1,3,2, before any
                // winding swap.
                Triangle(i, i + 1, i + cols);
                Triangle(i + 1, i + cols + 1, i + cols);
            }
        }
    }
    // Moves the arrays out, so a Builder is good for one mesh.
    std::unique_ptr<Mesh> Build(const char* name) {
        auto m = std::make_unique<Mesh>(name);
        m->SetVertices(std::move(v));
        m->SetNormals(std::move(n));
        m->SetUV(std::move(uv));
        m->SetTriangles(std::move(tris));
        return m;
    }
};

// Rings of a lathe from top to bottom: each ring's radius, height and the normal's vertical angle.
void Lathe(Builder& b, int32_t segments, const std::vector<std::pair<Vector2, float>>& rings, float vScale) {
    const int32_t first = static_cast<int32_t>(b.v.size());
    for (size_t r = 0; r < rings.size(); ++r) {
        const auto& [ry, theta] = rings[r];
        // The first and last vertex of a ring share the seam position but carry u 0 and 1; with
        // one shared vertex the last segment would run the texture backwards.
        for (int32_t s = 0; s <= segments; ++s) {
            const float phi = 2 * Pi * static_cast<float>(s) / static_cast<float>(segments);
            const Vector3 dir(std::sin(phi), 0, std::cos(phi));
            // theta 0 points straight up, Pi / 2 straight out and Pi straight down.
            const Vector3 normal = dir * std::sin(theta) + Vector3(0, std::cos(theta), 0);
            // v drops by vScale per ring, whatever the heights, so vScale must be 1 / (rings - 1)
            // for the last ring to reach 0.
            b.Add(dir * ry.x + Vector3(0, ry.y, 0), normal,
                  {static_cast<float>(s) / static_cast<float>(segments), 1 - static_cast<float>(r) * vScale});
        }
    }
    b.Grid(first, static_cast<int32_t>(rings.size()), segments + 1);
}

} // namespace

std::unique_ptr<Mesh> MeshPrimitives::Cube() {
    Builder b;
    const Vector3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // Each face gets its own four vertices, 24 in all, so normals stay flat up to the edges.
    for (const Vector3& n : axes) {
        // Two in-face axes: u runs to the viewer's right, v up.
        const Vector3 up = std::abs(n.y) > 0.5f ? Vector3(0, 0, n.y > 0 ? 1 : -1) : Vector3(0, 1, 0);
        // For n = (0, 0, 1) and up = (0, 1, 0) this gives (-1, 0, 0). The top and bottom faces
        // take up along Z because Y would be parallel to n and the cross product zero.
        const Vector3 right = glm::cross(up, n) * -1.0f;
        const Vector3 c = n * 0.5f;
        const int32_t i0 = b.Add(c - right * 0.5f - up * 0.5f, n, {0, 0});
        const int32_t i1 = b.Add(c + right * 0.5f - up * 0.5f, n, {1, 0});
        const int32_t i2 = b.Add(c + right * 0.5f + up * 0.5f, n, {1, 1});
        const int32_t i3 = b.Add(c - right * 0.5f + up * 0.5f, n, {0, 1});
        b.Triangle(i0, i3, i2);
        b.Triangle(i0, i2, i1);
    }
    return b.Build("Cube");
}

std::unique_ptr<Mesh> MeshPrimitives::Sphere() {
    Builder b;
    const int32_t rings = 16;
    std::vector<std::pair<Vector2, float>> r;
    for (int32_t i = 0; i <= rings; ++i) {
        const float theta = Pi * static_cast<float>(i) / rings;
        r.push_back({{0.5f * std::sin(theta), 0.5f * std::cos(theta)}, theta});
    }
    Lathe(b, 32, r, 1.0f / rings);
    return b.Build("Sphere");
}

std::unique_ptr<Mesh> MeshPrimitives::Capsule() {
    Builder b;
    const int32_t half = 8;
    std::vector<std::pair<Vector2, float>> r;
    for (int32_t i = 0; i <= half; ++i) {
        const float theta = Pi * 0.5f * static_cast<float>(i) / half;
        r.push_back({{0.5f * std::sin(theta), 0.5f + 0.5f * std::cos(theta)}, theta});
    }
    // The equator ring is repeated here, 1 unit lower and with the same outward normal, so the
    // grid between the two copies forms the straight wall. The 18 rings space v evenly, which puts
    // the wall between v 9/17 and 8/17.
    for (int32_t i = 0; i <= half; ++i) {
        const float theta = Pi * 0.5f + Pi * 0.5f * static_cast<float>(i) / half;
        r.push_back({{0.5f * std::sin(theta), -0.5f + 0.5f * std::cos(theta)}, theta});
    }
    Lathe(b, 32, r, 1.0f / static_cast<float>(r.size() - 1));
    return b.Build("Capsule");
}

std::unique_ptr<Mesh> MeshPrimitives::Cylinder() {
    Builder b;
    const int32_t segments = 32;
    Lathe(b, segments, {{{0.5f, 1}, Pi / 2}, {{0.5f, -1}, Pi / 2}}, 1);
    for (float side : {1.0f, -1.0f}) {
        const Vector3 n(0, side, 0);
        const int32_t centre = b.Add({0, side, 0}, n, {0.5f, 0.5f});
        const int32_t first = static_cast<int32_t>(b.v.size());
        for (int32_t s = 0; s <= segments; ++s) {
            const float phi = 2 * Pi * static_cast<float>(s) / segments;
            b.Add({0.5f * std::sin(phi), side, 0.5f * std::cos(phi)}, n,
                  {0.5f + 0.5f * std::sin(phi), 0.5f + 0.5f * std::cos(phi)});
        }
        for (int32_t s = 0; s < segments; ++s)
            b.Triangle(centre, first + s, first + s + 1);
    }
    return b.Build("Cylinder");
}

std::unique_ptr<Mesh> MeshPrimitives::Plane() {
    Builder b;
    const int32_t cells = 10;
    for (int32_t z = 0; z <= cells; ++z) {
        for (int32_t x = 0; x <= cells; ++x) {
            const float u = static_cast<float>(x) / cells, w = static_cast<float>(z) / cells;
            b.Add({(u - 0.5f) * 10, 0, (w - 0.5f) * 10}, {0, 1, 0}, {u, w});
        }
    }
    b.Grid(0, cells + 1, cells + 1);
    return b.Build("Plane");
}

std::unique_ptr<Mesh> MeshPrimitives::Quad() {
    Builder b;
    const Vector3 n(0, 0, -1);
    // Added row by row, bottom then top, as Grid expects, not around the perimeter.
    b.Add({-0.5f, -0.5f, 0}, n, {0, 0});
    b.Add({0.5f, -0.5f, 0}, n, {1, 0});
    b.Add({-0.5f, 0.5f, 0}, n, {0, 1});
    b.Add({0.5f, 0.5f, 0}, n, {1, 1});
    b.Grid(0, 2, 2);
    return b.Build("Quad");
}

std::unique_ptr<Mesh> MeshPrimitives::Create(const std::string& name) {
    // Matching is exact and case-sensitive, and each match builds a new mesh.
    if (name == "cube") return Cube();
    if (name == "sphere") return Sphere();
    if (name == "cylinder") return Cylinder();
    if (name == "plane") return Plane();
    if (name == "quad") return Quad();
    if (name == "capsule") return Capsule();
    return nullptr;
}

} // namespace Engine
