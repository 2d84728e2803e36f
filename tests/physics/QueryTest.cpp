#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestMeshes.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshPrimitives.h"

using namespace Engine;

namespace {

class PhysicsQueries : public ::testing::Test {
protected:
    SceneObject& Box(const std::string& name, const Vector3& at, int32_t layer = 0, bool trigger = false) {
        auto& o = world.CreateObject(name);
        o.transform().SetPosition(at);
        o.SetLayer(layer);
        o.AddComponent<BoxCollider>().isTrigger = trigger;
        return o;
    }
    static std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
        std::vector<std::string> out;
        for (auto& h : hits)
            out.push_back(h.collider->sceneObject().name());
        return out;
    }
    World world;
};

TEST_F(PhysicsQueries, RayOnTexturedMeshReportsTheTextureCoordinateOfTheHitPoint) {
    struct Case {
        const char* label;
        Vector3 position, euler, scale, origin, direction;
        Vector2 uv;
        Vector3 point, normal;
    };
    const Case cases[] = {
        // +Z face: u along X, v along Y.
        {"front",
         {0, 0, 0},
         {0, 0, 0},
         {1, 1, 1},
         {0.2f, -0.1f, 5},
         {0, 0, -1},
         {0.7f, 0.4f},
         {0.2f, -0.1f, 0.5f},
         {0, 0, 1}},
        // +X face: u along Z, v along Y.
        {"side",
         {0, 0, 0},
         {0, 0, 0},
         {1, 1, 1},
         {4, 0.3f, -0.25f},
         {-1, 0, 0},
         {0.25f, 0.8f},
         {0.5f, 0.3f, -0.25f},
         {1, 0, 0}},
        // Moved and scaled twice: the +Z face is at z = 11, 2 units wide.
        {"scaled",
         {1, 2, 10},
         {0, 0, 0},
         {2, 2, 2},
         {1.4f, 2.2f, 20},
         {0, 0, -1},
         {0.7f, 0.6f},
         {1.4f, 2.2f, 11},
         {0, 0, 1}},
        // Turned 90 degrees about Y: the mesh's +X face looks down -Z.
        {"turned",
         {0, 0, 0},
         {0, 90, 0},
         {1, 1, 1},
         {0.1f, 0.3f, -5},
         {0, 0, 1},
         {0.6f, 0.8f},
         {0.1f, 0.3f, -0.5f},
         {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto& o = world.CreateObject(c.label);
        o.transform().SetPosition(c.position);
        o.transform().SetEulerAngles(c.euler);
        o.transform().SetLocalScale(c.scale);
        o.AddComponent<MeshCollider>().SetMesh(Testing::TexturedCube());
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.origin, c.direction, hit));
        EXPECT_EQ(hit.collider->sceneObject().name(), c.label);
        EXPECT_NEAR(hit.textureCoord.x, c.uv.x, 1e-4f);
        EXPECT_NEAR(hit.textureCoord.y, c.uv.y, 1e-4f);
        EXPECT_NEAR(glm::length(hit.point - c.point), 0, 1e-4f);
        EXPECT_NEAR(glm::length(hit.normal - c.normal), 0, 1e-4f);
        EXPECT_NEAR(hit.distance, glm::length(c.point - c.origin), 1e-4f);
        EXPECT_GE(hit.triangleIndex, 0);
        DestroyNow(o);
    }
}

TEST_F(PhysicsQueries, AMeshColliderReadsTheRenderMeshOfItsObjectAndCopiesKeepIt) {
    auto cube = MeshPrimitives::Cube();
    auto& o = world.CreateObject("piece");
    o.transform().SetPosition({0, 0, 5});
    o.AddComponent<MeshFilter>().mesh = Ref<Mesh>(cube.get());
    o.AddComponent<MeshCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    // The middle of a face of the primitive cube is the middle of its texture square.
    EXPECT_NEAR(hit.textureCoord.x, 0.5f, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.y, 0.5f, 1e-4f);

    SceneObject& copy = world.Instantiate(o, nullptr, Vector3(3, 0, 5), Math::Identity());
    ASSERT_EQ(copy.GetComponent<MeshCollider>()->sharedMesh.Get(), cube.get());
    ASSERT_TRUE(Physics::Raycast({3, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(&hit.collider->sceneObject(), &copy);
}

// The triangles are read when first needed after an activation, so a mesh changed while the
// collider was inactive is what the next ray and the next step see.
TEST_F(PhysicsQueries, AMeshColliderActivatedAgainAfterItsMeshChangedUsesTheNewTriangles) {
    auto cube = MeshPrimitives::Cube();
    auto& o = world.CreateObject("piece");
    o.transform().SetPosition({0, 0, 5});
    o.AddComponent<MeshFilter>().mesh = Ref<Mesh>(cube.get());
    auto& collider = o.AddComponent<MeshCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);

    o.SetActive(false);
    std::vector<Vector3> bigger = cube->vertices();
    for (Vector3& v : bigger)
        v *= 2.0f;
    cube->SetVertices(std::move(bigger));
    o.SetActive(true);
    ASSERT_EQ(collider.mesh()->vertices.size(), cube->vertices().size());
    EXPECT_EQ(collider.mesh()->vertices.front(), cube->vertices().front());
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
}

// Colliders read from one render mesh share their shapes: only while the mesh's version, the scale
// and the triangles' origin agree.
TEST_F(PhysicsQueries, CollidersOfOneRenderMeshAgreeOnlyWhileVersionScaleAndOriginDo) {
    auto cube = MeshPrimitives::Cube();
    auto make = [&](const char* name, Vector3 at) -> SceneObject& {
        auto& o = world.CreateObject(name);
        o.transform().SetPosition(at);
        o.AddComponent<MeshFilter>().mesh = Ref<Mesh>(cube.get());
        o.AddComponent<MeshCollider>();
        return o;
    };
    RaycastHit hit;
    auto& first = make("first", {0, 0, 5});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);

    // A copy at twice the size, beside it.
    SceneObject& big = world.Instantiate(first, nullptr, Vector3(3, 0, 5), Math::Identity());
    big.transform().SetLocalScale({2, 2, 2});
    ASSERT_TRUE(Physics::Raycast({3, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);

    // The mesh grows while the first collider still holds the old triangles: a new one reads the new.
    std::vector<Vector3> bigger = cube->vertices();
    for (Vector3& v : bigger)
        v *= 2.0f;
    cube->SetVertices(std::move(bigger));
    make("after", {6, 0, 5});
    ASSERT_TRUE(Physics::Raycast({6, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);

    // Triangles given by code win over the render mesh the collider names.
    auto& coded = make("coded", {9, 0, 5});
    CollisionMesh small = Testing::TexturedCube();
    for (Vector3& v : small.vertices)
        v *= 0.5f;
    coded.GetComponent<MeshCollider>()->SetMesh(std::move(small));
    ASSERT_TRUE(Physics::Raycast({9, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.75f, 1e-4f);
}

TEST_F(PhysicsQueries, ConvexHitsReportNoTextureCoordinate) {
    Box("box", {0, 0, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0.2f, 0.1f, 5}, {0, 0, -1}, hit));
    EXPECT_EQ(hit.textureCoord, Vector2(0, 0));
    EXPECT_EQ(hit.triangleIndex, -1);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
}

TEST_F(PhysicsQueries, LayerMasksFilterAndNoQueriesIsSkippedByDefault) {
    Box("plain", {0, 0, 2});
    Box("hidden", {0, 0, 4}, Physics::NoQueriesLayer);
    Box("paintable", {0, 0, 6}, Physics::PaintableLayer, true); // queries hit triggers too
    const Vector3 origin{0, 0, -5}, dir{0, 0, 1};
    EXPECT_EQ(Names(Physics::RaycastAll(origin, dir)), (std::vector<std::string>{"plain", "paintable"}));
    EXPECT_EQ(Names(Physics::RaycastAll(origin, dir, Physics::Infinity, Physics::AllLayers)),
              (std::vector<std::string>{"plain", "hidden", "paintable"}));
    EXPECT_EQ(Names(Physics::RaycastAll(origin, dir, Physics::Infinity, Physics::LayerBit(Physics::PaintableLayer))),
              (std::vector<std::string>{"paintable"}));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(origin, dir, hit, Physics::Infinity, Physics::LayerBit(Physics::NoQueriesLayer)));
    EXPECT_EQ(hit.collider->sceneObject().name(), "hidden");
    EXPECT_FALSE(Physics::Raycast(origin, dir, 6.0f)); // the first box starts 6.5 away
    EXPECT_FALSE(Physics::Raycast(origin, dir, Physics::Infinity, 0));
}

TEST_F(PhysicsQueries, SphereSweepReturnsEveryColliderAlongTheRowOnceNearestFirst) {
    Box("start", {0, 0, 0}); // overlaps the sphere where the sweep begins
    Box("b3", {3, 0, 0});
    world.CreateObject("ball").AddComponent<SphereCollider>();
    world.FindByName("ball")->transform().SetPosition({6, 0.6f, 0});
    auto& mesh = world.CreateObject("mesh");
    mesh.transform().SetPosition({9, -0.3f, 0});
    mesh.AddComponent<MeshCollider>().SetMesh(Testing::TexturedCube());
    Box("aside", {4, 3, 0});
    Box("beyond", {14, 0, 0});

    auto hits = Physics::SphereCastAll({0, 0, 0}, 0.5f, {1, 0, 0}, 10);
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"start", "b3", "ball", "mesh"}));
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].distance, 0);
    EXPECT_NEAR(hits[1].distance, 2.0f, 0.02f);
    EXPECT_NEAR(hits[3].distance, 8.0f, 0.02f);
    EXPECT_NEAR(hits[1].normal.x, -1, 0.01f);
}

TEST_F(PhysicsQueries, ARayThroughManyMeshesReportsEachOnceAtItsNearFace) {
    // A mesh answers with its front and back faces; past a handful of colliders the hits are kept
    // another way, and each collider must still come once, at the face it meets first.
    for (int32_t count : {3, 40}) {
        for (const auto& o : world.FindAllWithTag("Untagged"))
            DestroyNow(*o);
        for (int32_t i = 0; i < count; ++i) {
            auto& mesh = world.CreateObject("m" + std::to_string(i));
            mesh.transform().SetPosition({2.0f * float(i + 1), 0, 0});
            mesh.AddComponent<MeshCollider>().SetMesh(Testing::TexturedCube());
        }
        const auto hits = Physics::RaycastAll({0, 0, 0}, {1, 0, 0}, 200);
        ASSERT_EQ(hits.size(), size_t(count)) << count;
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_EQ(hits[size_t(i)].collider->sceneObject().name(), "m" + std::to_string(i));
            EXPECT_NEAR(hits[size_t(i)].distance, 2.0f * float(i + 1) - 0.5f, 1e-3f) << i;
        }
    }
}

TEST_F(PhysicsQueries, QueriesSeeObjectsMovedByCodeWithoutAStep) {
    auto& box = Box("box", {0, 0, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit));
    box.transform().SetPosition({0, 10, 0});
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit));
    ASSERT_TRUE(Physics::Raycast({0, 10, -5}, {0, 0, 1}, hit));
    box.transform().SetLocalScale({1, 1, 4}); // a new size rebuilds the shape
    ASSERT_TRUE(Physics::Raycast({0, 10, -5}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);
    box.GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 10, -5}, {0, 0, 1}, hit));
}

// A step moves bodies past the bounds the broadphase had for them; a query right after must still
// find them where they are, whatever triggers (which need fresh bounds themselves) are about.
TEST_F(PhysicsQueries, QueriesFindBodiesWhereTheLastStepLeftThem) {
    struct Case {
        const char* label;
        bool trigger;
        int32_t triggerLayer;
    };
    const Case cases[] = {
        {"no trigger anywhere", false, 0},
        {"a trigger its layer meets", true, 0},
        {"a trigger on a layer it ignores", true, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        World w;
        PhysicsWorld& physics = PhysicsWorld::Of(w);
        physics.IgnoreLayerCollision(0, 8, true);
        if (c.trigger) {
            auto& t = w.CreateObject("trigger");
            t.transform().SetPosition({0, 50, 0});
            t.SetLayer(c.triggerLayer);
            t.AddComponent<BoxCollider>().isTrigger = true;
        }
        auto& ball = w.CreateObject("ball");
        ball.AddComponent<BoxCollider>();
        auto& rb = ball.AddComponent<Rigidbody>();
        rb.useGravity = false;
        rb.SetVelocity({100, 0, 0}); // 2 units a step: far past its old bounds
        physics.Step(0.02f);
        const float x = ball.transform().position().x;
        ASSERT_NEAR(x, 2, 0.01f);
        RaycastHit hit;
        ASSERT_TRUE(physics.Raycast({x, 0, -5}, {0, 0, 1}, hit, 10, ~0u));
        EXPECT_EQ(hit.collider->sceneObject().name(), "ball");
        EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
        EXPECT_EQ(physics.SphereCastAll({x, 0, -5}, 0.1f, {0, 0, 1}, 10, ~0u).size(), 1u);
        EXPECT_FALSE(physics.Raycast({0, 0, -5}, {0, 0, 1}, hit, 10, ~0u)); // nor where it was
    }
}

// A mesh collider's triangles follow its object, moved by code or riding on a body the step moved,
// by the next query; nothing else looks at them in between.
TEST_F(PhysicsQueries, MeshTrianglesAreFoundWhereTheirObjectMoved) {
    auto& piece = world.CreateObject("piece");
    piece.AddComponent<MeshCollider>().SetMesh(Testing::TexturedCube());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit));
    piece.transform().SetPosition({3, 0, 0});
    world.RunFrame(0.02);
    piece.transform().SetPosition({6, 0, 0});
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit));
    ASSERT_TRUE(Physics::Raycast({6, 0, -5}, {0, 0, 1}, hit));
    EXPECT_GE(hit.triangleIndex, 0);

    auto& rb = piece.AddComponent<Rigidbody>();
    rb.useGravity = false;
    rb.SetVelocity({0, 100, 0}); // 2 units a step
    world.RunFrame(0.02);
    const float y = piece.transform().position().y;
    ASSERT_GT(y, 1.5f);
    ASSERT_TRUE(Physics::Raycast({6, y, -5}, {0, 0, 1}, hit));
    EXPECT_GE(hit.triangleIndex, 0);
    EXPECT_NEAR(hit.point.y, y, 1e-3f);
}

// A mesh collider's triangles answer the first query that can reach them, whatever came before: a
// sweep, a mask that left the collider out, a rebuild at a new size between steps.
TEST_F(PhysicsQueries, MeshTrianglesAnswerTheFirstQueryThatReachesThem) {
    auto& swept = world.CreateObject("swept");
    swept.transform().SetPosition({0, 0, 5});
    swept.AddComponent<MeshCollider>().SetMesh(Testing::TexturedCube());
    auto hits = Physics::SphereCastAll({0, 0, 0}, 0.1f, {0, 0, 1}, 10);
    ASSERT_EQ(Names(hits), (std::vector<std::string>{"swept"}));
    EXPECT_GE(hits[0].triangleIndex, 0);
    DestroyNow(swept);

    auto& piece = world.CreateObject("piece");
    piece.transform().SetPosition({0, 0, 5});
    piece.SetLayer(Physics::NoQueriesLayer);
    piece.AddComponent<MeshCollider>().SetMesh(Testing::TexturedCube());
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit)); // the default mask leaves it out
    piece.SetLayer(0);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_GE(hit.triangleIndex, 0);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);

    // A swell: a new size every step, asked about only at the end.
    for (float s : {1.2f, 1.5f, 2.0f}) {
        piece.transform().SetLocalScale({s, s, s});
        world.RunFrame(0.02);
    }
    ASSERT_TRUE(Physics::Raycast({0.4f, 0.3f, 0}, {0, 0, 1}, hit));
    EXPECT_GE(hit.triangleIndex, 0);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.x, 0.7f, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.y, 0.65f, 1e-4f);
}

} // namespace
