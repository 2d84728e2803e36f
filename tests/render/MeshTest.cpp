#include <gtest/gtest.h>

#include <vector>

#include "platform/core/World.h"
#include "platform/render/MeshPrimitives.h"
#include "platform/render/SkinnedMeshRenderer.h"

using namespace Engine;

namespace {

void ExpectVec(const Vector3& a, const Vector3& b, const char* label) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << label;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << label;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << label;
}

TEST(RenderMesh, PrimitivesHaveTheirBoundsAndOutwardFrontFaces) {
    struct Case {
        const char* name;
        Vector3 min, max;
    };
    const Case cases[] = {
        {"cube", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"plane", {-5, 0, -5}, {5, 0, 5}},
        {"quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        auto m = MeshPrimitives::Create(c.name);
        ASSERT_TRUE(m) << c.name;
        ExpectVec(m->bounds().min, c.min, c.name);
        ExpectVec(m->bounds().max, c.max, c.name);
        EXPECT_EQ(m->uv().size(), m->vertices().size()) << c.name;
        // Recomputed normals from the winding must agree with the authored ones.
        auto authored = m->normals();
        m->RecalculateNormals();
        int32_t against = 0;
        for (size_t i = 0; i < authored.size(); ++i)
            against += glm::dot(authored[i], m->normals()[i]) < 0;
        EXPECT_EQ(against, 0) << c.name;
    }
    EXPECT_FALSE(MeshPrimitives::Create("torus"));
}

TEST(RenderMesh, BlendShapeAtHalfWeightMovesVerticesHalfWayAndBoundsFollow) {
    World world;
    auto mesh = MeshPrimitives::Quad();
    // A blend shape needs one offset per vertex; "Short" below brings a single one and is refused.
    std::vector<Vector3> up(static_cast<size_t>(mesh->vertexCount()), Vector3(0, 0, 0));
    up[2] = {0, 2, 0}; // the top-left corner rises by 2 at full weight
    mesh->AddBlendShape({"Raise", up, {}});
    EXPECT_EQ(mesh->GetBlendShapeIndex("Raise"), 0);
    EXPECT_EQ(mesh->GetBlendShapeIndex("Missing"), -1);
    EXPECT_THROW(mesh->AddBlendShape({"Short", {Vector3(0)}, {}}), std::invalid_argument);

    auto& r = world.CreateObject("Face").AddComponent<SkinnedMeshRenderer>();
    r.sharedMesh = mesh.get();
    // Weights are percentages: 50 turns the offset of 2 into 2 * 50 / 100 = 1, which lifts the
    // corner from 0.5 to 1.5.
    r.SetBlendShapeWeight(0, 50);
    EXPECT_FLOAT_EQ(r.GetBlendShapeWeight(0), 50);
    const Mesh* baked = r.BakedMesh();
    ASSERT_TRUE(baked);
    ExpectVec(baked->vertices()[2], mesh->vertices()[2] + Vector3(0, 1, 0), "half weight");
    EXPECT_NEAR(baked->bounds().max.y, 1.5f, 1e-5f);
    ExpectVec(mesh->vertices()[2], {-0.5f, 0.5f, 0}, "source untouched");

    r.SetBlendShapeWeight(0, 0);
    // Asks for the baked mesh again after the weight change. The offsets must be applied to the
    // source each time, not added to the last result.
    ExpectVec(r.BakedMesh()->vertices()[2], mesh->vertices()[2], "weight back to zero");
}

// Arrays shared with another thread stay as they were whatever edit the mesh takes next; the mesh
// itself shows the edit.
TEST(RenderMesh, SharedGeometryStaysAsItWasThroughEveryEdit) {
    struct Case {
        const char* label;
        void (*edit)(Mesh&);
        size_t vertices, indices; // the mesh's after the edit
    };
    const std::vector<Case> cases = {
        {"vertices", [](Mesh& m) { m.SetVertices(std::vector<Vector3>(24, Vector3(2))); }, 24, 36},
        {"normals", [](Mesh& m) { m.SetNormals(std::vector<Vector3>(24, Vector3(0, 0, 1))); }, 24, 36},
        {"uv", [](Mesh& m) { m.SetUV(std::vector<Vector2>(24, Vector2(1))); }, 24, 36},
        {"triangles",
         [](Mesh& m) {
             m.SetTriangles({0, 1, 2});
         },
         24, 3},
        {"sub-mesh count", [](Mesh& m) { m.SetSubMeshCount(3); }, 24, 36},
        {"normals recalculated", [](Mesh& m) { m.RecalculateNormals(); }, 24, 36},
        {"geometry",
         [](Mesh& m) {
             m.SetGeometry({Vector3(0), Vector3(1, 0, 0), Vector3(0, 1, 0)}, {}, {}, {{0, 1, 2}});
         },
         3, 3},
        {"cleared", [](Mesh& m) { m.Clear(); }, 0, 0},
    };
    for (const Case& c : cases) {
        auto mesh = MeshPrimitives::Cube();
        const auto shared = mesh->ShareGeometry();
        const Mesh::Geometry before = *shared; // NOLINT(performance-unnecessary-copy-initialization): a snapshot
        c.edit(*mesh);
        EXPECT_EQ(shared->vertices, before.vertices) << c.label;
        EXPECT_EQ(shared->normals, before.normals) << c.label;
        EXPECT_EQ(shared->uv, before.uv) << c.label;
        EXPECT_EQ(shared->subMeshes, before.subMeshes) << c.label;
        EXPECT_EQ(mesh->vertices().size(), c.vertices) << c.label;
        EXPECT_EQ(mesh->triangles().size(), c.indices) << c.label;
    }
}

TEST(RenderMesh, TrianglesOutsideTheVerticesAreRefused) {
    Mesh m;
    m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    // Three vertices allow indices 0 to 2, so 3 is the first one out of range.
    EXPECT_THROW(m.SetTriangles({0, 1, 3}), std::out_of_range);
    // Writing to sub-mesh 1 raises the count to 2 without a call to SetSubMeshCount.
    m.SetTriangles({0, 1, 2}, 1);
    EXPECT_EQ(m.subMeshCount(), 2);
    EXPECT_EQ(m.triangles().size(), 3u);
}

} // namespace
