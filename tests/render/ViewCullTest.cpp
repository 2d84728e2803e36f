#include <gtest/gtest.h>

#include <memory>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"

using namespace Engine;

namespace {

// The frame build leaves out mesh draws the main camera cannot see, but never a blob.
class RendererViewCull : public ::testing::Test {
protected:
    RendererViewCull() : input(world), renderer(world) {
        input.SetScreenSize(90, 160);
        auto& camera = world.CreateObject("Camera").AddComponent<Camera>();
        camera.fieldOfView = 60;
        camera.nearClipPlane = 0.3f;
        camera.farClipPlane = 50;
    }
    MeshRenderer& Box(const Vector3& centre, const Vector3& size) {
        auto& o = world.CreateObject("Box");
        o.transform().SetPosition(centre);
        o.transform().SetLocalScale(size);
        o.AddComponent<MeshFilter>().mesh = cube.get();
        return o.AddComponent<MeshRenderer>();
    }
    static bool Drawn(const RenderFrame& f, const Vector3& centre) {
        for (const auto& d : f.opaque) {
            if (Vector3(f.objects[static_cast<size_t>(d.object)].model[3]) == centre) return true;
        }
        return false;
    }

    std::unique_ptr<Mesh> cube = MeshPrimitives::Cube();
    World world;
    Input input;
    Renderer renderer;
};

TEST_F(RendererViewCull, OnlyBoxesReachingIntoTheViewAreDrawn) {
    // The camera sits at the origin looking along +Z; at z = 10 the view is about 11.5 high
    // and 6.5 wide (portrait).
    struct Case {
        const char* what;
        Vector3 at, size;
        bool drawn;
    };
    const Case cases[] = {
        {"straight ahead", {0, 0, 10}, Vector3(1), true},
        {"behind the camera", {0, 0, -10}, Vector3(1), false},
        {"beyond the far plane", {0, 0, 60}, Vector3(1), false},
        {"just past the far plane's reach", {0, 0, 50.6f}, Vector3(1), false},
        {"straddling the far plane", {0, 0, 50.4f}, Vector3(1), true},
        {"off to the right", {6, 0, 10}, Vector3(1), false},
        // At the box's back face (z = 10.5) the view reaches 3.41 to each side.
        {"off the right edge by a hair", {4.0f, 0, 10}, Vector3(1), false},
        {"poking in from the right", {3.25f + 0.4f, 0, 10}, Vector3(1), true},
        {"below the view", {0, -9, 10}, Vector3(1), false},
        {"above the view", {0, 9, 10}, Vector3(1), false},
        {"around the camera", {0, 0, 0}, Vector3(4), true},
        {"a long floor from behind to ahead", {0, -3, 0}, {20, 0.2f, 200}, true},
    };
    for (const Case& c : cases)
        Box(c.at, c.size);
    const RenderFrame f = renderer.BuildFrame();
    for (const Case& c : cases)
        EXPECT_EQ(Drawn(f, c.at), c.drawn) << c.what;
}

TEST_F(RendererViewCull, ACasterOutOfViewStillShadowsWhatIsInView) {
    Box({0, -2, 10}, {40, 0.2f, 40}).castShadows = false; // the floor, in view
    MeshRenderer& above = Box({0, 7, 10}, {8, 1, 1});     // over the top edge, wide enough to shade from there
    above.receiveShadows = false;
    const RenderFrame f = renderer.BuildFrame();
    EXPECT_FALSE(Drawn(f, {0, 7, 10}));
    ASSERT_EQ(f.blobs.size(), 1u);
    EXPECT_FLOAT_EQ(f.blobs[0].center.x, 0);
    EXPECT_FLOAT_EQ(f.blobs[0].center.z, 10);
}

} // namespace
