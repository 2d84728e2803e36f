/*
 * Checks a plane's signed distance, side test and change of space, with expected values worked out
 * by hand or from points built to lie on the plane.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Plane.h"

using namespace Engine;

TEST(PlaneTest, ThroughPointNormalisesAndSidesFollowTheNormal) {
    const Plane p({2, 0, 0}, Vector3(3, 5, -1));
    EXPECT_FLOAT_EQ(p.normal.x, 1);
    // The offset is minus the dot of the unit normal and the given point, here -3, so x = 5
    // measures 5 - 3 = 2 and y and z play no part.
    EXPECT_FLOAT_EQ(p.distance, -3);
    EXPECT_FLOAT_EQ(p.GetDistanceToPoint({5, 0, 0}), 2);
    EXPECT_TRUE(p.GetSide({3.5f, 0, 0}));
    EXPECT_FALSE(p.GetSide({2.5f, 9, 9}));
}

// A world plane moved into an object's space under rotation, translation and non-uniform scale:
// world points on the plane land on the local plane, and sides are kept.
TEST(PlaneTest, TransformedKeepsPointsOnThePlaneAndTheirSides) {
    glm::mat4 localToWorld = glm::translate(glm::mat4(1), Vector3(1, -2, 3));
    localToWorld = glm::rotate(localToWorld, 0.7f, glm::normalize(Vector3(1, 2, 0.5f)));
    localToWorld = glm::scale(localToWorld, Vector3(2, 0.5f, 3));
    const glm::mat4 worldToLocal = glm::inverse(localToWorld);
    const Plane world(glm::normalize(Vector3(1, 0.2f, -0.4f)), Vector3(0.5f, 1, 2));
    const Plane local = world.Transformed(worldToLocal);
    EXPECT_NEAR(glm::length(local.normal), 1, 1e-5f);
    // Two directions within the plane; the cross product needs a normal that is not parallel to
    // the y axis.
    const Vector3 a = glm::normalize(glm::cross(world.normal, Vector3(0, 1, 0)));
    const Vector3 b = glm::cross(world.normal, a);
    for (float s : {-3.0f, 0.0f, 2.5f}) {
        const Vector3 p = Vector3(0.5f, 1, 2) + a * s + b * (s * 0.7f + 1);
        EXPECT_NEAR(local.GetDistanceToPoint(Vector3(worldToLocal * glm::vec4(p, 1))), 0, 1e-4f);
        // Scaling changes how far half a world unit is locally, so only the side is checked.
        EXPECT_TRUE(local.GetSide(Vector3(worldToLocal * glm::vec4(p + world.normal * 0.5f, 1))));
        EXPECT_FALSE(local.GetSide(Vector3(worldToLocal * glm::vec4(p - world.normal * 0.5f, 1))));
    }
}
