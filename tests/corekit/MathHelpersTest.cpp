#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "corekit/math/CameraExtensions.h"
#include "corekit/math/MathExtensions.h"
#include "corekit/math/MathUtils.h"
#include "corekit/math/Vector3Extensions.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"

using namespace CoreKit;
using Engine::Vector3;

namespace {

// Compares each component by itself, so a failure names the axis that is off.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(CoreKitMath, SafeDivideFallsBackOnlyForAZeroDivisor) {
    EXPECT_EQ(MathExtensions::SafeDivide(1.0f, 0.0f), 0);
    EXPECT_EQ(MathExtensions::SafeDivide(1.0f, 0.0f, 5.0f), 5);
    EXPECT_EQ(MathExtensions::SafeDivide(1.0f, -0.0f, 5.0f), 5);
    EXPECT_EQ(MathExtensions::SafeDivide(6.0f, 3.0f, 5.0f), 2);
    EXPECT_EQ(MathExtensions::SafeDivide(1.0f, 1e-30f), 1e30f);

    struct Case {
        int32_t a, b, fallback, expected;
    };
    constexpr int32_t Min = std::numeric_limits<int32_t>::min();
    const Case cases[] = {{7, 2, 0, 3}, {-7, 2, 0, -3},    {7, -2, 0, -3},   {7, 0, 0, 0},
                          {7, 0, 9, 9}, {Min, -1, 0, Min}, {Min, 1, 0, Min}, {0, 5, 9, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(MathExtensions::SafeDivide(c.a, c.b, c.fallback), c.expected) << c.a << " / " << c.b;
}

TEST(CoreKitMath, DirectionsAndFacings) {
    // The target comes first, the origin second. The flag drops the y difference before the length
    // is taken: {1, 5, 0} becomes {1, 0, 0}, while the unflattened case below is divided by sqrt(1
    // + 25).
    EXPECT_EQ(MathUtils::GetDirection({1, 5, 0}, {0, 0, 0}, true), Vector3(1, 0, 0));
    ExpectNear(MathUtils::GetDirection({1, 5, 0}, {0, 0, 0}, false), Vector3(1, 5, 0) / std::sqrt(26.0f));
    EXPECT_EQ(MathUtils::GetDirection({2, 2, 2}, {2, 2, 2}, false), Vector3(0));
    EXPECT_EQ(MathUtils::GetDirection({0, 5, 0}, {0, 0, 0}, true), Vector3(0)); // straight up, flattened
    // A difference of 0.000005 counts as too short to have a direction and gives zero, as equal
    // points do.
    EXPECT_EQ(MathUtils::GetDirection({0.000005f, 0, 0}, {0, 0, 0}, false), Vector3(0));

    // A facing is judged by where it turns an axis. The difference {2, 9, 0} loses its y and
    // points along +X, so forward must land on {1, 0, 0}.
    ExpectNear(MathUtils::LookAt({3, 9, 0}, {1, 0, 0}, true) * Engine::Math::Forward(), {1, 0, 0});
    ExpectNear(MathUtils::LookAt({0, 0, -4}, {0, 0, 0}, false) * Engine::Math::Up(), {0, 1, 0});
    const Engine::Quaternion none = MathUtils::LookAt({1, 1, 1}, {1, 1, 1}, false);
    EXPECT_EQ(none, Engine::Math::Identity());
}

TEST(CoreKitMath, CircularPositionsFormEvenRings) {
    const float h = std::sqrt(0.5f);
    const auto ring = MathUtils::GetCircularPositions({0, 0, 0}, 4, 0.5f, 1);
    ASSERT_EQ(ring.size(), 4u);
    const Vector3 expected[] = {{h, 0, -h}, {-h, 0, -h}, {-h, 0, h}, {h, 0, h}};
    for (size_t i = 0; i < 4; ++i)
        ExpectNear(ring[i], expected[i]);

    const Vector3 centre{1, 2, 3};
    const auto second = MathUtils::GetCircularPositions(centre, 4, 0.5f, 2);
    ASSERT_EQ(second.size(), 8u);
    for (size_t i = 0; i < second.size(); ++i) {
        EXPECT_NEAR(glm::length(second[i] - centre), 2, 1e-4f) << i;
        EXPECT_NEAR(second[i].y, 2, 1e-6f) << i;
        const Vector3 next = second[(i + 1) % second.size()];
        EXPECT_NEAR(glm::length(next - second[i]), 2 * 2 * std::sin(std::numbers::pi_v<float> / 8), 1e-4f) << i;
    }

    EXPECT_TRUE(MathUtils::GetCircularPositions(centre, 4, 0.5f, 0).empty());
    EXPECT_TRUE(MathUtils::GetCircularPositions(centre, -4, 0.5f, 1).empty());
    // A zero radius puts every point on the centre instead of nowhere.
    for (const Vector3& p : MathUtils::GetCircularPositions(centre, 3, 0, 1))
        EXPECT_EQ(p, centre);
}

TEST(CoreKitMath, VectorsBetweenFramesJitterAndNaN) {
    Engine::World world;
    Engine::Transform& parent = world.CreateObject("parent").transform();
    // The parent's and the child's turns of 45 degrees about Y add up to 90, so local +Z becomes
    // world +X. The position and scale set below must leave no trace in the results: only rotation
    // is applied.
    parent.SetEulerAngles({0, 45, 0});
    Engine::Transform& t = world.CreateObject("child").transform();
    t.SetParent(&parent, false);
    t.SetLocalEulerAngles({0, 45, 0});
    t.SetPosition({5, 5, 5});
    t.SetLocalScale({2, 2, 2});
    const Vector3 v{0, 1, 2};
    ExpectNear(Vector3Extensions::LocalToWorld({0, 0, 1}, t), {1, 0, 0});
    ExpectNear(Vector3Extensions::WorldToLocal({1, 0, 0}, t), {0, 0, 1});
    ExpectNear(Vector3Extensions::WorldToLocal(Vector3Extensions::LocalToWorld(v, t), t), v);

    Engine::Random::InitState(5);
    const Vector3 jittered = Vector3Extensions::JitterVector({10, 20, 30}, 0.1f, 0.2f, 0.3f);
    Engine::Random::InitState(5);
    // The same seed replays the same numbers. The declarators of one declaration are evaluated
    // left to right, so the draws come in the order x, y, z, which the helper must follow.
    const float rx = Engine::Random::Range(-0.1f, 0.1f), ry = Engine::Random::Range(-0.2f, 0.2f),
                rz = Engine::Random::Range(-0.3f, 0.3f);
    EXPECT_EQ(jittered, Vector3(10 + 10 * rx, 20 + 20 * ry, 30 + 30 * rz));
    for (int i = 0; i < 200; ++i) {
        // Jitter is in proportion to the component: zeros stay zero whatever is drawn, and 2 with
        // an amount of 1 stays between 0 and 4.
        const Vector3 j = Vector3Extensions::JitterVector({0, 2, 0}, 1, 1, 1);
        EXPECT_EQ(j.x, 0);
        EXPECT_EQ(j.z, 0);
        EXPECT_TRUE(j.y >= 0 && j.y <= 4) << j.y;
    }
    EXPECT_EQ(Vector3Extensions::JitterVector({1, 2, 3}), Vector3(1, 2, 3));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Vector3Extensions::GetNaNSafeVector3({nan, 1, nan}), Vector3(0, 1, 0));
    // Only NaN is replaced; infinity passes through.
    EXPECT_EQ(Vector3Extensions::GetNaNSafeVector3({-1, std::numeric_limits<float>::infinity(), 3}),
              Vector3(-1, std::numeric_limits<float>::infinity(), 3));
}

// Screen 540 x 960 (the default without an Input); its centre looks along the camera's forward axis.
TEST(CoreKitMath, ScreenPositionsMeetPlanesAlongTheRaysLine) {
    Engine::World world;
    Engine::Camera& camera = world.CreateObject("camera").AddComponent<Engine::Camera>();
    const Vector3 centre{270, 480, 0};

    // The camera stands at the origin looking along +Z, and the last argument is the z of the
    // plane.
    ExpectNear(CameraExtensions::GetWorldPositionOnPlane(camera, centre, 10), {0, 0, 10});
    // The screen position's z does not move a perspective ray.
    ExpectNear(CameraExtensions::GetWorldPositionOnPlane(camera, {270, 480, 55}, 10), {0, 0, 10});
    // Behind the camera the line still meets the plane.
    camera.transform().SetPosition({0, 1, 20});
    ExpectNear(CameraExtensions::GetWorldPositionOnPlane(camera, centre, 10), {0, 1, 10});
    // Looking along +X the ray never meets z = 10: its origin comes back.
    camera.transform().SetEulerAngles({0, 90, 0});
    const Engine::Ray ray = camera.ScreenPointToRay({270, 480});
    ExpectNear(CameraExtensions::GetWorldPositionOnPlane(camera, centre, 10), ray.origin);

    // Looking down from y = 10 onto the floor, with a normal that is not of unit length.
    camera.transform().SetPosition({3, 10, 4});
    camera.transform().SetEulerAngles({90, 0, 0});
    // The plane through {7, 0, -7} with an upward normal is y = 0, so a ray straight down from {3,
    // 10, 4} lands on {3, 0, 4}. The plane point's x and z do not matter, nor does the sign of the
    // normal, as the next case with y = 4 shows.
    ExpectNear(CameraExtensions::GetWorldPositionOnPlane(camera, centre, {0, 2, 0}, {7, 0, -7}), {3, 0, 4});
    ExpectNear(CameraExtensions::GetWorldPositionOnPlane(camera, centre, {0, -1, 0}, {0, 4, 0}), {3, 4, 4});
}

} // namespace
