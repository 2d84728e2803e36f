/*
 * Checks which camera counts as the main one and how screen points map to world space and back.
 * The fixture holds a world and an input set to 540 by 960 pixels, and its helper adds cameras one
 * after another. Selection is tested by switching cameras off; projection is tested by sending
 * points there and back.
 */
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"

using namespace Engine;

namespace {

class RenderCamera : public ::testing::Test {
protected:
    RenderCamera() : input(world) { input.SetScreenSize(540, 960); }
    Camera& Make(const char* name, bool isMain) {
        auto& c = world.CreateObject(name).AddComponent<Camera>();
        c.isMain = isMain;
        return c;
    }
    // Must stay above input: members are constructed in declaration order and input takes the
    // world.
    World world;
    Input input;
};

TEST_F(RenderCamera, MainIsTheFirstEnabledCameraMarkedMainOnAnActiveObject) {
    EXPECT_FALSE(Camera::Main());
    Camera& side = Make("Side", false);
    Camera& first = Make("First", true);
    Camera& second = Make("Second", true);
    (void)side;
    EXPECT_EQ(Camera::Main().Get(), &first);
    first.SetEnabled(false);
    EXPECT_EQ(Camera::Main().Get(), &second);
    // Enabled again so that the inactive object is the sole reason to skip this camera.
    first.SetEnabled(true);
    first.sceneObject().SetActive(false);
    EXPECT_EQ(Camera::Main().Get(), &second);
}

TEST_F(RenderCamera, ScreenCentreRayRunsAlongForwardAndPointsRoundTrip) {
    Camera& cam = Make("Main", true);
    cam.transform().SetPosition({1, 4, -6});
    cam.transform().SetEulerAngles({35, 20, 0});
    // Half of 540 by 960, the exact centre.
    const Ray ray = cam.ScreenPointToRay({270, 480});
    const Vector3 f = cam.transform().forward();
    EXPECT_NEAR(glm::dot(ray.direction, f), 1, 1e-5f);
    EXPECT_NEAR(glm::length(ray.origin - (cam.transform().position() + f * cam.nearClipPlane)), 0, 1e-4f);

    // A pixel to the right and above leans right and up; bottom-left origin.
    const Ray corner = cam.ScreenPointToRay({540, 960});
    EXPECT_GT(glm::dot(corner.direction, cam.transform().right()), 0);
    EXPECT_GT(glm::dot(corner.direction, cam.transform().up()), 0);

    // Hides the fixture's world from here on.
    const Vector3 world = cam.ScreenToWorldPoint({100, 700, 12});
    const Vector3 back = cam.WorldToScreenPoint(world);
    EXPECT_NEAR(back.x, 100, 1e-2f);
    EXPECT_NEAR(back.y, 700, 1e-2f);
    EXPECT_NEAR(back.z, 12, 1e-4f);
    const Ray through = cam.ScreenPointToRay({100, 700});
    // The cross product of two unit vectors has the sine of their angle as its length, so near 0
    // means parallel.
    EXPECT_NEAR(glm::length(glm::cross(through.direction, glm::normalize(world - through.origin))), 0, 1e-4f);
}

} // namespace
