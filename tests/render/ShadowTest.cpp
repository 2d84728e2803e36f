#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"

using namespace Engine;

namespace {

// Blob shadows as the Renderer gathers them: receivers are found through a grid, which must give
// what testing every receiver gives.
class RendererShadows : public ::testing::Test {
protected:
    RendererShadows() : input(world), renderer(world) {
        input.SetScreenSize(90, 160);
        world.CreateObject("Camera").AddComponent<Camera>().transform().SetPosition({0, 5, -10});
    }
    MeshRenderer& Box(const Vector3& centre, const Vector3& size, bool casts, bool receives) {
        auto& o = world.CreateObject("Box");
        o.transform().SetPosition(centre);
        o.transform().SetLocalScale(size);
        o.AddComponent<MeshFilter>().mesh = cube.get();
        auto& r = o.AddComponent<MeshRenderer>();
        r.castShadows = casts;
        r.receiveShadows = receives;
        return r;
    }
    // The blob under a point, by its X and Z, or none.
    std::optional<RenderFrame::Blob> BlobAt(const RenderFrame& f, const Vector3& p) {
        for (const auto& b : f.blobs) {
            if (b.center.x == p.x && b.center.z == p.z) return b;
        }
        return std::nullopt;
    }
    // Fills the grid with small receivers far from the action, so its cells are small.
    void SmallReceiversFarAway() {
        for (int i = 0; i < 40; ++i)
            Box({30.0f + 0.5f * static_cast<float>(i), 0, 30}, Vector3(0.1f), false, true);
    }

    std::unique_ptr<Mesh> cube = MeshPrimitives::Cube();
    World world;
    Input input;
    Renderer renderer;
};

TEST_F(RendererShadows, ACasterFindsItsReceiverWhereverItStandsOverIt) {
    struct Case {
        const char* what;
        Vector3 casterAt;
        std::optional<float> ground; // the top the blob lies on
    };
    SmallReceiversFarAway();
    Box({0, 0, 0}, {1.2f, 0.2f, 1.2f}, false, true);          // a board over many cells: top at 0.1
    Box({0.4f, 0.2f, 0.4f}, {0.3f, 0.2f, 0.3f}, false, true); // a block on its corner: top at 0.3
    Box({0, -0.5f, 0}, {200, 0.2f, 200}, false, true);        // a floor too wide for the grid: top at -0.4
    const Case cases[] = {
        {"over the board's far corner, cells away from its near one", {0.55f, 1, -0.55f}, 0.1f},
        {"over the board's near corner", {-0.55f, 1, -0.55f}, 0.1f},
        {"over the block on the board: the higher top", {0.4f, 1, 0.4f}, 0.3f},
        {"just past the board's edge: the floor", {0.62f, 1, 0}, -0.4f},
        {"far from the grid's receivers: the floor", {-50, 1, 60}, -0.4f},
        {"off the floor", {150, 1, 0}, std::nullopt},
    };
    for (const Case& c : cases)
        Box(c.casterAt, Vector3(0.05f), true, false);
    const RenderFrame f = renderer.BuildFrame();
    for (const Case& c : cases) {
        auto blob = BlobAt(f, c.casterAt);
        ASSERT_EQ(blob.has_value(), c.ground.has_value()) << c.what;
        if (blob) {
            EXPECT_FLOAT_EQ(blob->center.y, *c.ground + 0.005f) << c.what;
        }
    }
}

TEST_F(RendererShadows, AReceiverAboveTheCastersBottomAndTheCasterItselfAreNotItsGround) {
    Box({0, 0, 0}, {1, 0.2f, 1}, false, true);     // top at 0.1
    Box({0, 0.5f, 0}, {1, 0.2f, 1}, false, true);  // top at 0.6, above the caster's bottom
    Box({0, 0.32f, 0}, Vector3(0.1f), true, true); // bottom at 0.27; receives too
    const RenderFrame f = renderer.BuildFrame();
    auto blob = BlobAt(f, {0, 0.32f, 0});
    ASSERT_TRUE(blob);
    EXPECT_FLOAT_EQ(blob->center.y, 0.1f + 0.005f);
}

TEST_F(RendererShadows, ReceiversTooFarApartForAnyGridStillTakeTheirBlobs) {
    const Vector3 far[] = {{-1e9f, 0, 0}, {1e9f, 0, 5e8f}, {0, 0, 0}};
    for (const Vector3& at : far) {
        Box(at, {1, 0.2f, 1}, false, true);
        Box(at + Vector3(0.3f, 1, 0.3f), Vector3(0.1f), true, false);
    }
    const RenderFrame f = renderer.BuildFrame();
    ASSERT_EQ(f.blobs.size(), 3u);
    for (const auto& b : f.blobs)
        EXPECT_FLOAT_EQ(b.center.y, 0.1f + 0.005f);
}

TEST_F(RendererShadows, EveryBlobIsWhereTestingEveryReceiverPutsIt) {
    // A mix of chips, pieces and floors that cast and receive, scattered so that grid cells
    // hold several receivers and some receivers cover many cells.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> xz(-10, 10), y(0, 1), small(0.05f, 0.3f), medium(0.5f, 3), huge(20, 60);
    std::vector<MeshRenderer*> all;
    for (int i = 0; i < 400; ++i) {
        const int kind = i % 20;
        const float s = kind == 0 ? huge(rng) : kind < 4 ? medium(rng) : small(rng);
        all.push_back(&Box({xz(rng), y(rng), xz(rng)}, {s, small(rng), s * 0.7f}, true, true));
    }
    const RenderFrame f = renderer.BuildFrame();
    int found = 0;
    for (MeshRenderer* caster : all) {
        const Bounds b = caster->worldBounds();
        std::optional<float> ground;
        for (MeshRenderer* r : all) {
            const Bounds rb = r->worldBounds();
            const Vector3 c = b.center();
            if (r == caster || c.x < rb.min.x || c.x > rb.max.x || c.z < rb.min.z || c.z > rb.max.z) continue;
            if (rb.max.y <= b.min.y + 0.05f && (!ground || rb.max.y > *ground)) ground = rb.max.y;
        }
        auto blob = BlobAt(f, b.center());
        ASSERT_EQ(blob.has_value(), ground.has_value()) << "caster at " << b.center().x << ", " << b.center().z;
        if (!blob) continue;
        EXPECT_FLOAT_EQ(blob->center.y, *ground + 0.005f);
        ++found;
    }
    EXPECT_GT(found, 100); // the scene does put most casters over something
}

// A box over its receiver hides part of its blob from the camera; that part is left out, and only
// where a sight line to the ground is surely blocked.
TEST_F(RendererShadows, ABoxSquareOverItsGroundLeavesOutWhatItHides) {
    Box({0, -0.1f, 0}, {20, 0.2f, 20}, false, true); // the floor's top at 0; the camera at (0, 5, -10)
    auto sphere = MeshPrimitives::Sphere();
    struct Case {
        const char* what;
        Vector3 euler;
        float gap, size;
        bool sphere;
        bool hole;
    };
    const Case cases[] = {
        {"a box resting on the floor", {0, 0, 0}, 0, 2, false, true},
        {"turned a quarter about the vertical", {0, 90, 0}, 0, 2, false, true},
        {"turned a third of that", {0, 30, 0}, 0, 2, false, false},
        {"tipped over its side", {0, 0, 20}, 0.4f, 2, false, false},
        {"a ball", {0, 0, 0}, 0, 2, true, false},
        {"a box too small to be worth it", {0, 0, 0}, 0, 0.3f, false, false},
        {"a box above the floor", {0, 0, 0}, 0.5f, 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshRenderer& caster = Box({0, c.gap + 0.25f, 0}, {c.size, 0.5f, c.size}, true, false);
        caster.transform().SetEulerAngles(c.euler);
        if (c.sphere) caster.GetComponent<MeshFilter>()->mesh = sphere.get();
        const RenderFrame f = renderer.BuildFrame();
        const auto blob = BlobAt(f, caster.worldBounds().center());
        ASSERT_TRUE(blob);
        const bool hole = blob->holeMin.x < blob->holeMax.x && blob->holeMin.y < blob->holeMax.y;
        EXPECT_EQ(hole, c.hole);
        if (hole) {
            // Within the footprint, which is half the blob; the camera in front looks under the front edge.
            const float spread = 2 + 0.3f * c.gap, edge = 1 / spread;
            EXPECT_NEAR(blob->holeMin.x, -edge, 1e-4f);
            EXPECT_NEAR(blob->holeMax.x, edge, 1e-4f);
            EXPECT_NEAR(blob->holeMax.y, edge, 1e-4f);
            EXPECT_NEAR(blob->holeMin.y, c.gap > 0 ? 0.0f : -edge, 1e-4f);
        }
        world.DestroyNow(caster.sceneObject());
    }
}

} // namespace
