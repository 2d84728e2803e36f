// The mesh generator: lathe and extrusion shapes are closed, wound outwards, enclose the volume they
// should, and carry uv whose v follows the height (the paint band relies on it).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <stdexcept>

#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshPrimitives.h"
#include "tests/common/MeshChecks.h"

using namespace Engine;

namespace {

constexpr double Pi = std::numbers::pi;

// Area of the regular polygon a lathe turns a unit radius into.
double RingArea(double radius, int segments) { return 0.5 * segments * radius * radius * std::sin(2 * Pi / segments); }

struct LatheCase {
    const char* name;
    std::vector<Vector2> profile;
    float crease;
    double volume; // expected, for 16 segments
};

TEST(MeshBuilder, LatheShapesAreClosedOutwardAndCarryVUpTheHeight) {
    const int n = 16;
    const double a = RingArea(1, n);
    const std::vector<LatheCase> cases = {
        // Open ends capped with discs; hard rims and a smooth one.
        {"cylinder, hard rims", {{0.5f, 0}, {0.5f, 2}}, MeshBuilder::DefaultCreaseDegrees, a * 0.25 * 2},
        {"cylinder, smooth rims", {{0.5f, 0}, {0.5f, 2}}, 180, a * 0.25 * 2},
        // Walked top to bottom: the same solid.
        {"cylinder, walked downwards", {{0.5f, 2}, {0.5f, 0}}, 0, a * 0.25 * 2},
        // Starting and ending on the axis, with a cone tip: a cylinder of height 1 under a cone of height 1.
        {"post with a point", {{0, 0}, {1, 0}, {1, 1}, {0, 2}}, MeshBuilder::DefaultCreaseDegrees, a * (1 + 1.0 / 3)},
        // A cup: the profile comes back down inside, so the inner wall faces the axis.
        {"cup", {{0, 0}, {1, 0}, {1, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0.5f}}, 10, a * (1 - 0.25 * 0.5)},
        // A ring groove cut into a post: the groove takes away (1 - 0.64) of a 0.2 slice.
        {"grooved post", {{1, 0}, {1, 0.4f}, {0.8f, 0.4f}, {0.8f, 0.6f}, {1, 0.6f}, {1, 1}}, 30, a * (1 - 0.2 * 0.36)},
    };
    for (const LatheCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = MeshBuilder::Lathe(c.profile, n, c.crease);
        EXPECT_TRUE(MeshChecks::Closed(*mesh));
        EXPECT_NEAR(MeshChecks::SignedVolume(*mesh), c.volume, 1e-4);
        EXPECT_TRUE(MeshChecks::NormalsFollowFaces(*mesh));
        EXPECT_TRUE(MeshChecks::VFollowsHeight(*mesh));
        EXPECT_FLOAT_EQ(mesh->bounds().min.y, std::min(c.profile.front().y, c.profile.back().y));
    }
}

TEST(MeshBuilder, LatheVSpansTheWholeHeightAndUGoesOnceAround) {
    auto mesh = MeshBuilder::Lathe(std::vector<Vector2>{{0.3f, -1}, {0.5f, 0}, {0.2f, 3}}, 8);
    float vMin = 1, vMax = 0, uMax = 0;
    for (const Vector2& t : mesh->uv())
        vMin = std::min(vMin, t.y), vMax = std::max(vMax, t.y), uMax = std::max(uMax, t.x);
    EXPECT_FLOAT_EQ(vMin, 0);
    EXPECT_FLOAT_EQ(vMax, 1);
    EXPECT_FLOAT_EQ(uMax, 1);
    // Halfway up the height is halfway up the texture: v = 0.5 sits at y = 1.
    for (size_t i = 0; i < mesh->uv().size(); ++i) {
        if (std::abs(mesh->vertices()[i].y - 1) < 1e-5f) {
            EXPECT_NEAR(mesh->uv()[i].y, 0.5f, 1e-5f);
        }
    }
}

TEST(MeshBuilder, CreaseAngleSplitsOrSharesNormalsAtACorner) {
    // At the rim of a capped cylinder the wall and the cap meet at 90 degrees.
    auto countRimNormals = [](float crease) {
        auto mesh = MeshBuilder::Lathe(std::vector<Vector2>{{0.5f, 0}, {0.5f, 1}}, 8, crease);
        std::vector<Vector3> seen;
        for (size_t i = 0; i < mesh->vertices().size(); ++i) {
            const Vector3 p = mesh->vertices()[i];
            if (glm::length(p - Vector3(0, 1, 0.5f)) > 1e-5f) continue;
            const Vector3 nrm = mesh->normals()[i];
            if (std::none_of(seen.begin(), seen.end(), [&](const Vector3& s) { return glm::length(s - nrm) < 1e-4f; }))
                seen.push_back(nrm);
        }
        return seen;
    };
    const auto hard = countRimNormals(45);
    ASSERT_EQ(hard.size(), 2u);
    const auto smooth = countRimNormals(120);
    ASSERT_EQ(smooth.size(), 1u);
    EXPECT_NEAR(smooth[0].y, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(smooth[0].z, std::sqrt(0.5f), 1e-4f);
}

struct ExtrudeCase {
    const char* name;
    std::vector<Vector2> outline;
    std::vector<std::vector<Vector2>> holes;
    double area; // of the cross-section
};

std::vector<Vector2> Rect(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }
std::vector<Vector2> Reversed(std::vector<Vector2> v) { return {v.rbegin(), v.rend()}; }

// A gear-like outline: many reflex corners around a hole, the hardest case for cutting a cap into ears.
std::vector<Vector2> Toothed(int teeth) {
    std::vector<Vector2> o;
    for (int t = 0; t < teeth; ++t) {
        const float a = 2 * static_cast<float>(Pi) * static_cast<float>(t) / static_cast<float>(teeth);
        const float step = 2 * static_cast<float>(Pi) / static_cast<float>(teeth);
        o.push_back(0.43f * Vector2(std::cos(a), std::sin(a)));
        o.push_back(0.5f * Vector2(std::cos(a + step * 0.7f), std::sin(a + step * 0.7f)));
    }
    return o;
}

double Area(const std::vector<Vector2>& p) {
    double twice = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vector2 a = p[i], b = p[(i + 1) % p.size()];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return std::abs(twice) / 2;
}

TEST(MeshBuilder, ExtrusionsWithHolesAreClosedAndEncloseTheirSection) {
    const std::vector<ExtrudeCase> cases = {
        {"toothed disc with an arbor hole",
         Toothed(28),
         {MeshBuilder::Circle({0, 0}, 0.07f, 16)},
         Area(Toothed(28)) - RingArea(0.07, 16)},
        {"square", Rect(-1, -1, 1, 1), {}, 4},
        {"square wound clockwise", Reversed(Rect(-1, -1, 1, 1)), {}, 4},
        {"plank with a hole", Rect(-1, 0, 1, 3), {Rect(-0.5f, 1, 0.5f, 2)}, 6 - 1},
        {"hole given counter-clockwise", Rect(-1, 0, 1, 3), {Reversed(Rect(-0.5f, 1, 0.5f, 2))}, 6 - 1},
        {"two holes side by side",
         Rect(0, 0, 4, 1),
         {Rect(0.5f, 0.25f, 1.5f, 0.75f), Rect(2.5f, 0.25f, 3.5f, 0.75f)},
         4 - 1},
        // Concave: a door frame (a U upside down) and an L.
        {"door frame", {{0, 0}, {0.5f, 0}, {0.5f, 2}, {1.5f, 2}, {1.5f, 0}, {2, 0}, {2, 2.5f}, {0, 2.5f}}, {}, 5 - 2},
        {"L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, {}, 4},
        {"round hole in a rounded block",
         MeshBuilder::RoundedRect({0, 0}, {2, 2}, 0.3f, 4),
         {MeshBuilder::Circle({0, 0}, 0.5f, 12)},
         4 - 4 * 0.09 + 4 * 0.5 * 4 * 0.09 * std::sin(Pi / 8) - RingArea(0.5, 12)},
    };
    for (const ExtrudeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const float depth = 0.5f;
        auto mesh = MeshBuilder::Extrude(c.outline, c.holes, depth);
        EXPECT_TRUE(MeshChecks::Closed(*mesh));
        EXPECT_NEAR(MeshChecks::SignedVolume(*mesh), c.area * depth, 2e-3);
        EXPECT_TRUE(MeshChecks::NormalsFollowFaces(*mesh));
        EXPECT_TRUE(MeshChecks::VFollowsHeight(*mesh));
        EXPECT_FLOAT_EQ(mesh->bounds().size().z, depth);
    }
}

TEST(MeshBuilder, RoundedBoxesAreClosedWithTheVolumeOfARoundedBox) {
    struct Case {
        Vector3 size;
        float radius;
    };
    for (const Case& c : std::vector<Case>{{{1, 1, 1}, 0}, {{2, 1, 0.5f}, 0.1f}, {{1, 2, 1}, 0.5f}, {{1, 1, 1}, 9}}) {
        SCOPED_TRACE(testing::Message() << c.size.x << "x" << c.size.y << "x" << c.size.z << " r " << c.radius);
        auto mesh = MeshBuilder::RoundedBox(c.size, c.radius, 16);
        EXPECT_TRUE(MeshChecks::Closed(*mesh));
        EXPECT_TRUE(MeshChecks::NormalsFollowFaces(*mesh));
        EXPECT_TRUE(MeshChecks::VFollowsHeight(*mesh));
        EXPECT_NEAR(glm::length(mesh->bounds().size() - c.size), 0, 1e-5f);
        // The inner box grown by a ball of the radius (clamped to half the smallest side).
        const double r = std::min({static_cast<double>(c.radius), c.size.x / 2.0, c.size.y / 2.0, c.size.z / 2.0});
        const double a = c.size.x - 2 * r, b = c.size.y - 2 * r, d = c.size.z - 2 * r;
        const double volume =
            a * b * d + 2 * r * (a * b + b * d + d * a) + Pi * r * r * (a + b + d) + 4.0 / 3 * Pi * r * r * r;
        EXPECT_NEAR(MeshChecks::SignedVolume(*mesh), volume, volume * 0.01);
    }
    EXPECT_THROW(MeshBuilder::RoundedBox({1, 0, 1}, 0.1f, 4), std::invalid_argument);
    EXPECT_THROW(MeshBuilder::RoundedBox({1, 1, 1}, 0.1f, 0), std::invalid_argument);
}

// The checks above would pass vacuously if they could not fail: an open sheet, a box turned inside out.
TEST(MeshBuilder, ShapeChecksCatchOpenAndInsideOutMeshes) {
    EXPECT_FALSE(MeshChecks::Closed(*MeshPrimitives::Quad()));
    auto box = MeshBuilder::Extrude(Rect(0, 0, 1, 1), {}, 1);
    std::vector<int32_t> t = box->triangles();
    for (size_t i = 0; i < t.size(); i += 3)
        std::swap(t[i + 1], t[i + 2]);
    box->SetTriangles(t);
    EXPECT_LT(MeshChecks::SignedVolume(*box), 0);
    EXPECT_FALSE(MeshChecks::NormalsFollowFaces(*box));
    t.resize(t.size() - 3);
    box->SetTriangles(t);
    EXPECT_FALSE(MeshChecks::Closed(*box));
}

TEST(MeshBuilder, BadShapesAreRefused) {
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"two segments",
         [] {
             MeshBuilder::Lathe(std::vector<Vector2>{{1, 0}, {1, 1}}, 2);
         }},
        {"negative radius",
         [] {
             MeshBuilder::Lathe(std::vector<Vector2>{{1, 0}, {-1, 1}}, 8);
         }},
        {"one point",
         [] {
             MeshBuilder::Lathe(std::vector<Vector2>{{1, 0}, {1, 0}}, 8);
         }},
        {"flat profile",
         [] {
             MeshBuilder::Lathe(std::vector<Vector2>{{0, 1}, {1, 1}}, 8);
         }},
        {"no depth", [] { MeshBuilder::Extrude(Rect(0, 0, 1, 1), {}, 0); }},
        {"two points",
         [] {
             MeshBuilder::Extrude(std::vector<Vector2>{{0, 0}, {1, 1}}, {}, 1);
         }},
        {"straight line",
         [] {
             MeshBuilder::Extrude(std::vector<Vector2>{{0, 0}, {1, 1}, {2, 2}}, {}, 1);
         }},
        {"hole of two points",
         [] {
             MeshBuilder::Extrude(Rect(0, 0, 1, 1), {{{0.2f, 0.2f}, {0.5f, 0.5f}}}, 1);
         }},
    };
    for (const auto& [name, make] : cases)
        EXPECT_THROW(make(), std::invalid_argument) << name;
}

} // namespace
